// The theme colours: the level colour order, the repaint of the scene and the dark-mode button.
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/store/SaveStore.h"
#include "engine/text/Text.h"
#include "engine/ui/Graphic.h"
#include "game/GameManager.h"
#include "game/LevelDesigner.h"
#include "pieces/Piece.h"
#include "pieces/RotatableSplineGroup.h"
#include "pieces/SlidingSplineGroup.h"
#include "shared/IListExtensions.h"
#include "shared/SaveKeys.h"
#include "track/BeadLinkSpline.h"
#include "track/Goal.h"
#include "track/SplineObject.h"

namespace {

// Bounds the loop in ChangeColorSet, which otherwise could not end when no entry of the palette is
// acceptable.
constexpr int kMaxColorDraws = 64;

}  // namespace

// Shuffles the indices 0 to n - 1 of the first colour set into levelColorsInts, which
// LevelDesigner::KindColor then reads by position. The first entry is the one constrained; the
// rest fall as they may. An empty palette logs an error and keeps the former order.
void GameManager::ChangeColorSet() {
    LevelDesigner* ld = levelDesigner.Get();
    int n = 0;
    if (ld != nullptr && ld->colorSets != nullptr && !ld->colorSets->empty()) {
        n = static_cast<int>(ld->colorSets->front().colorList.size());
    }
    if (n == 0) {
        engine::Log::Error("The level palette has no colours to order");
        return;
    }
    levelColorsInts.clear();
    for (int i = 0; i < n; ++i) levelColorsInts.push_back(i);
    // The dark theme refuses only index 1 as the first entry; the light theme refuses the last
    // index and the colour the previous call put first. With five colours and a previous colour of
    // 2, light accepts 0, 1 and 3.
    auto acceptable = [&](int c) { return darkMode ? c != 1 : (c != previousColor && c != n - 1); };
    // A palette of fewer than three colours may have no acceptable first entry at all (the loader
    // refuses one); give up after a bounded number of draws rather than shuffle for ever.
    int draws = 0;
    // At least one shuffle happens, and the whole order is drawn again on a refusal rather than
    // only its first entry swapped.
    do {
        IListExtensions::Shuffle(levelColorsInts);
        ++draws;
    } while (!acceptable(levelColorsInts.front()) && draws < kMaxColorDraws);
    if (!acceptable(levelColorsInts.front())) {
        engine::Log::Error(
            "No acceptable level colour in {0} shuffles of a palette of {1}: using {2}", draws, n,
            levelColorsInts.front());
    }
    // Recorded in the dark theme too, so the first light level after a switch still avoids the
    // colour used just before it.
    previousColor = levelColorsInts.front();
    if (engine::Image* image = levelFade.Get()) image->color = darkMode ? darkPurple : LevelColor();
}

// Repaints the scene for the theme darkMode already names, so the flag must be set before the
// call: the helpers read it for themselves. colorA goes to the menu sprites and fixed tracks,
// colorC to the pieces, and colorD to the tracks that move. Without a level designer only the
// screen's own elements are painted.
void GameManager::ReColorScene(engine::Color colorA, engine::Color colorC, engine::Color colorD) {
    LevelDesigner* ld = levelDesigner.Get();
    engine::Color levelColor = LevelColor();
    if (ld != nullptr) {
        if (engine::SpriteRenderer* bg = ld->_bg.Get()) bg->color = darkPurple;
    }
    for (const engine::Ref<engine::Image>& ref : menuSprites) {
        if (engine::Image* image = ref.Get()) image->color = colorA;
    }
    if (ld != nullptr) {
        ReColorTracks(*ld, colorA, colorD, levelColor);
        for (const engine::Ref<RotatableSplineGroup>& g : ld->_currentRotationPivots) {
            if (g) g->ReColor(darkMode, levelColor, colorD, darkPurple);
        }
        for (const engine::Ref<SlidingSplineGroup>& g : ld->_currentSlideablePivots) {
            if (g) g->ReColor(darkMode, levelColor, darkPurple);
        }
        for (const engine::Ref<Piece>& ref : ld->_currentPieces) {
            if (Piece* piece = ref.Get()) ReColorPiece(*piece, colorC, levelColor);
        }
        ReColorRing(*ld, colorC);
        ReColorGoal(*ld, colorA, colorC);
        ReColorBeadLinks(*ld);
    }
    ReColorScreen(ld, colorA, colorD, levelColor);
}

// Colours the end caps of each track; the tubes take theirs from the shared materials that
// ReColorScreen sets.
void GameManager::ReColorTracks(LevelDesigner& ld, engine::Color colorA, engine::Color colorD,
                                engine::Color levelColor) {
    for (const engine::Ref<SplineObject>& ref : ld._currentSplineObjects) {
        SplineObject* track = ref.Get();
        if (track == nullptr) continue;
        engine::Color c = colorA;
        if (track->splineGroupType == SplineGroupType::rotatable ||
            track->splineGroupType == SplineGroupType::slideable) {
            c = colorD;
        } else if (track->splineGroupType == SplineGroupType::bolted) {
            // A bolted track shows its group's lock state; one that belongs to no group keeps the
            // fixed tracks' colour.
            if (const SplineGroup* g = track->currentSplineGroup.Get()) {
                c = g->LockColor(darkMode, {levelColor, whitePurple, brightPurple, darkPurple});
            }
        }
        for (const auto& cap : track->agletsList) {
            if (engine::SpriteRenderer* sr = cap.Get()) sr->color = c;
        }
    }
}

// Each sprite is optional, so a piece without some part is painted as far as it goes. The order
// matters for octagonal slots, whose outer sprite is first given colorC and then the lock colour.
void GameManager::ReColorPiece(Piece& piece, engine::Color colorC, engine::Color levelColor) {
    if (auto* sr = piece.outer.Get()) sr->color = colorC;
    if (auto* sr = piece.thickness.Get()) sr->color = colorC;
    if (auto* sr = piece.shadow.Get()) sr->color = engine::WithAlpha(colorC, 0.25f);
    if (piece.pieceType == PieceType::slot) {
        if (auto* sr = piece.shape.Get()) sr->color = darkMode ? darkPurple : levelColor;
    }
    // Only an octagonal slot is a bolt; other slots keep the plain colours set above.
    if (piece.pieceType == PieceType::slot && piece.pieceShape == PieceShape::octogon) {
        // The bolt shows whether the group it holds is open; a slot on no group reads as locked.
        const SplineGroup* g = piece.currentSplineGroup.Get();
        const SplineGroup::LockColors palette{levelColor, whitePurple, brightPurple, darkPurple};
        const engine::Color lock =
            SplineGroup::LockColorFor(g != nullptr && g->isUnlocked, darkMode, palette);
        if (auto* sr = piece.outer.Get()) sr->color = lock;
        engine::Object* centre = piece.octogonCenter.Get();
        if (auto* sr = centre ? centre->GetComponent<engine::SpriteRenderer>() : nullptr)
            sr->color = lock;
        if (auto* sr = piece.inner.Get()) sr->color = darkMode ? darkPurple : levelColor;
    }
    for (const auto& circle : piece.circlesList) {
        if (auto* sr = circle.Get()) sr->color = colorC;
    }
}

// The ring hangs under its pivot as the first child, and an empty pivot means there is nothing to
// paint. Its thickness stays darkestPurple in both themes, unlike that of the pieces.
void GameManager::ReColorRing(LevelDesigner& ld, engine::Color colorC) {
    engine::Object* ringPivot = ld._currentRing.Get();
    if (ringPivot == nullptr || ringPivot->GetTransform().ChildCount() == 0) return;
    if (auto* ring = ringPivot->GetTransform().GetChild(0)->GetObject().GetComponent<Piece>()) {
        if (auto* sr = ring->outer.Get()) sr->color = colorC;
        if (auto* sr = ring->thickness.Get()) sr->color = darkestPurple;
        if (auto* sr = ring->shadow.Get()) sr->color = engine::WithAlpha(colorC, 0.25f);
    }
}

void GameManager::ReColorGoal(LevelDesigner& ld, engine::Color colorA, engine::Color colorC) {
    // The goal's light look is the one it was made with: a light repaint gives it back, so a
    // toggle to light does not leave a dark goal on a light board.
    Goal* goal = ld._currentGoal ? ld._currentGoal->GetComponent<Goal>() : nullptr;
    if (goal == nullptr) return;
    if (!darkMode) {
        goal->RestoreLightColors();
        return;
    }
    if (goal->outer) goal->outer->color = colorC;
    if (goal->thickness) goal->thickness->color = colorC;
    if (goal->shadow) goal->shadow->color = engine::WithAlpha(colorC, 0.25f);
    // The socket is as dark as the board; its rim takes the tracks' light colour.
    if (goal->outline) goal->outline->color = colorA;
}

// Inner links are passed over and keep the colour they have; the others turn one shade darker on a
// dark board.
void GameManager::ReColorBeadLinks(LevelDesigner& ld) {
    for (const engine::Ref<BeadLinkSpline>& link : ld.beadLinksList) {
        if (!link || link->isInner) continue;
        engine::MeshRenderer* renderer = link->meshRenderer.Get();
        if (renderer != nullptr && renderer->material) {
            renderer->material->color = darkMode ? darkestPurple : darkPurple;
        }
    }
}

void GameManager::ReColorScreen(LevelDesigner* ld, engine::Color colorA, engine::Color colorD,
                                engine::Color levelColor) {
    // These are materials, so one assignment recolours every tube drawn with them.
    if (mSpline) mSpline->color = colorA;
    if (mMoveableSpline) mMoveableSpline->color = colorD;
    if (engine::Text* t = thankYou.Get()) {
        // The alpha of 0 means a repaint leaves this text invisible in its new colour, until
        // something raises the alpha again.
        t->color = engine::WithAlpha(darkMode ? whitePurple : darkPurple, 0.0f);
    }
    if (engine::Image* icon = darkModeButton.Get()) {
        // The icon shows the theme a press leads to: the sun on a dark board, the moon on a light
        // one.
        const auto& sprite = darkMode ? sun : moon;
        if (sprite) icon->sprite = sprite->Name();
    }
    if (ld != nullptr) {
        if (engine::SpriteRenderer* bg = ld->_bg.Get()) {
            bg->color = darkMode ? darkPurple : levelColor;
        }
    }
    if (engine::Text* t = levelNumText.Get()) t->color = darkMode ? whitePurple : darkPurple;
    // The number a step shows lies on the step overlay, which takes the level colour in the light
    // theme: a light number would vanish into the pale ones.
    if (engine::Text* t = gameNum.Get()) t->color = darkMode ? whitePurple : darkPurple;
    // The level's name sits under its number and would vanish into the dark background.
    if (ld != nullptr) {
        if (engine::Text* t = ld->_levelText.Get()) t->color = darkMode ? whitePurple : darkPurple;
    }
    // Both full-screen fades take the colour of the background, so a fade blends into the board
    // rather than flashing another shade.
    engine::Color overlay = darkMode ? darkPurple : levelColor;
    if (engine::Image* image = levelFade.Get()) image->color = overlay;
    if (engine::Image* image = fade.Get()) image->color = overlay;
}

// The stored setting, not the member, decides which way the switch goes, so a member that has
// drifted from the store is brought back in line first.
void GameManager::DarkModeButton() {
    if (engine::SaveStore::Exists(SaveKeys::kDarkMode)) {
        darkMode = engine::SaveStore::LoadBool(SaveKeys::kDarkMode, false);
    } else {
        engine::SaveStore::Save(SaveKeys::kDarkMode, true);
        darkMode = true;
    }
    // The flag is stored and set before the repaint, because ReColorScene and its helpers choose
    // their colours by it. For a stored false, the press saves true and repaints with whitePurple
    // fixed tracks, darkestPurple pieces and moving tracks in the level colour.
    if (!darkMode) {
        engine::SaveStore::Save(SaveKeys::kDarkMode, true);
        darkMode = true;
        ReColorScene(whitePurple, darkestPurple, LevelColor());
    } else {
        engine::SaveStore::Save(SaveKeys::kDarkMode, false);
        darkMode = false;
        ReColorScene(darkPurple, darkPurple, brightPurple);
    }
}
