#pragma once
// What answers the back input ("UI/Quit") in its scene: the game controller goes home to the
// menu, the menu asks to quit. The input handler lies below the game controller and never
// includes it; it finds the active scene's answer through this interface, which each of them
// implements beside its component base.
class BackTarget {
  public:
    virtual void OnBack() = 0;

  protected:
    ~BackTarget() = default;
};
