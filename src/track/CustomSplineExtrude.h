#pragma once
// The tube mesh of a track, a bead link or a turning group's circle: keeps the tube's settings
// and fills its object's mesh along the curves of its curve holder, over a part of their length.
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Ref.h"
#include "engine/core/Runtime.h"
#include "engine/curve/Spline.h"
#include "engine/render/Mesh.h"

class CustomSplineExtrude : public engine::Component {
  public:
    engine::Ref<engine::SplineContainer> m_Container;
    bool m_RebuildOnSplineChange = false;
    int m_RebuildFrequency = 30;
    bool m_UpdateColliders = true;
    int m_Sides = 8;
    float m_SegmentsPerUnit = 4.0f;
    bool m_Capped = true;
    float m_Radius = 0.25f;
    glm::vec2 m_Range{0.0f, 1.0f};
    std::shared_ptr<engine::Mesh> m_Mesh;
    bool m_RebuildRequested = false;
    float m_NextScheduledRebuild = 0.0f;

    // How far a tube's outline may stray from the true curve's, in world units: a tenth of a
    // pixel on the largest phone screens the board is fitted to (about 180 pixels a unit). The
    // sections follow the bend within it, so m_SegmentsPerUnit is the densest a tube gets.
    static constexpr float kOutlineTolerance = 0.0005f;

    engine::SplineContainer* Container() const { return m_Container.Get(); }
    void SetContainer(engine::SplineContainer* value) { m_Container = value; }
    bool RebuildOnSplineChange() const { return m_RebuildOnSplineChange; }
    void SetRebuildOnSplineChange(bool value) { m_RebuildOnSplineChange = value; }
    int RebuildFrequency() const { return m_RebuildFrequency; }
    void SetRebuildFrequency(int value);
    int Sides() const { return m_Sides; }
    void SetSides(int value);
    float SegmentsPerUnit() const { return m_SegmentsPerUnit; }
    void SetSegmentsPerUnit(float value);
    bool Capped() const { return m_Capped; }
    void SetCapped(bool value) { m_Capped = value; }
    float Radius() const { return m_Radius; }
    void SetRadius(float value);
    glm::vec2 Range() const { return m_Range; }
    // Stores the range and, when it changed, rebuilds the tube on the next frame.
    void SetRange(glm::vec2 value);
    // The holder's first curve, or null without a holder (or without curves).
    engine::Spline* Spline() const;
    // The holder's curves, or null without a holder.
    std::vector<engine::Spline>* Splines() const;

    // Older read-only spellings of the properties above.
    engine::SplineContainer* container() const { return Container(); }
    bool rebuildOnSplineChange() const { return RebuildOnSplineChange(); }
    int rebuildFrequency() const { return RebuildFrequency(); }
    int sides() const { return Sides(); }
    float segmentsPerUnit() const { return SegmentsPerUnit(); }
    bool capped() const { return Capped(); }
    float radius() const { return Radius(); }
    glm::vec2 range() const { return Range(); }
    engine::Spline* spline() const { return Spline(); }

    // Refills the object's mesh along the holder's curves with the current settings.
    void Rebuild();
    // A new empty mesh named like this component's object.
    std::shared_ptr<engine::Mesh> CreateMeshAsset() const;

  protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

  private:
    void OnSplineChanged(engine::SplineContainer& changed);
    void RefitColliders();

    int changedListener_ = 0;
    // The range changed since the last rebuild.
    bool rangeChanged_ = false;
};
