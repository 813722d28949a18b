// The theme colours: the level colour order, the repaint of the scene and the dark-mode button.
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/store/SaveStore.h"
#include "engine/text/Text.h"
#include "engine/ui/Graphic.h"
#include "game/GameManager.h"
#include "game/IListExtensions.h"
#include "game/LevelDesigner.h"
#include "pieces/Piece.h"
#include "pieces/RotatableSplineGroup.h"
#include "pieces/SlidingSplineGroup.h"
#include "track/BeadLinkSpline.h"
#include "track/Goal.h"
#include "track/SplineObject.h"

void GameManager::ChangeColorSet() {
    LevelDesigner* ld = levelDesigner.Get();
    int n = 0;
    if (ld != nullptr && ld->colorSets != nullptr && !ld->colorSets->empty()) {
        n = static_cast<int>(ld->colorSets->front().colorList.size());
    }
    // With fewer than three colours light mode has no acceptable pick: keep the order as it is.
    if (n < 3) {
        engine::Log::Error("The level palette needs at least three colours, it has {0}", n);
        return;
    }
    levelColorsInts.clear();
    for (int i = 0; i < n; ++i) levelColorsInts.push_back(i);
    auto acceptable = [&](int c) { return darkMode ? c != 1 : (c != previousColor && c != n - 1); };
    do {
        IListExtensions::Shuffle(levelColorsInts);
    } while (!acceptable(levelColorsInts.front()));
    previousColor = levelColorsInts.front();
    if (engine::Image* image = levelFade.Get()) image->color = darkMode ? darkPurple : LevelColor();
}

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
        for (const engine::Ref<SplineObject>& ref : ld->_currentSplineObjects) {
            SplineObject* track = ref.Get();
            if (track == nullptr) continue;
            engine::Color c = colorA;
            if (track->splineGroupType == SplineGroupType::rotatable ||
                track->splineGroupType == SplineGroupType::slideable) {
                c = colorD;
            } else if (track->splineGroupType == SplineGroupType::bolted) {
                if (const SplineGroup* g = track->currentSplineGroup.Get()) {
                    c = g->LockColor(darkMode, {levelColor, whitePurple, brightPurple, darkPurple});
                }
            }
            for (const auto& cap : track->agletsList) {
                if (engine::SpriteRenderer* sr = cap.Get()) sr->color = c;
            }
        }
        for (const engine::Ref<RotatableSplineGroup>& g : ld->_currentRotationPivots) {
            if (g) g->ReColor(darkMode, levelColor, colorD, darkPurple);
        }
        for (const engine::Ref<SlidingSplineGroup>& g : ld->_currentSlideablePivots) {
            if (g) g->ReColor(darkMode, levelColor, darkPurple);
        }
        for (const engine::Ref<Piece>& ref : ld->_currentPieces) {
            Piece* piece = ref.Get();
            if (piece == nullptr) continue;
            if (auto* sr = piece->outer.Get()) sr->color = colorC;
            if (auto* sr = piece->thickness.Get()) sr->color = colorC;
            if (auto* sr = piece->shadow.Get()) sr->color = engine::WithAlpha(colorC, 0.25f);
            if (piece->pieceType == PieceType::slot) {
                if (auto* sr = piece->shape.Get()) sr->color = darkMode ? darkPurple : levelColor;
            }
            if (piece->pieceType == PieceType::slot && piece->pieceShape == PieceShape::octogon) {
                if (const SplineGroup* g = piece->currentSplineGroup.Get()) {
                    const engine::Color lock =
                        g->LockColor(darkMode, {levelColor, whitePurple, brightPurple, darkPurple});
                    if (auto* sr = piece->outer.Get()) sr->color = lock;
                    engine::Object* centre = piece->octogonCenter.Get();
                    if (auto* sr = centre ? centre->GetComponent<engine::SpriteRenderer>() : nullptr)
                        sr->color = lock;
                    if (auto* sr = piece->inner.Get()) sr->color = darkMode ? darkPurple : levelColor;
                }
            }
            for (const auto& circle : piece->circlesList) {
                if (auto* sr = circle.Get()) sr->color = colorC;
            }
        }
        if (engine::Object* ringPivot = ld->_currentRing.Get();
            ringPivot != nullptr && ringPivot->GetTransform().ChildCount() > 0) {
            if (auto* ring =
                    ringPivot->GetTransform().GetChild(0)->GetObject().GetComponent<Piece>()) {
                if (auto* sr = ring->outer.Get()) sr->color = colorC;
                if (auto* sr = ring->thickness.Get()) sr->color = darkestPurple;
                if (auto* sr = ring->shadow.Get()) sr->color = engine::WithAlpha(colorC, 0.25f);
            }
        }
        // The light theme leaves the goal alone: it keeps what it has until the next level's goal.
        if (darkMode) {
            Goal* goal = ld->_currentGoal ? ld->_currentGoal->GetComponent<Goal>() : nullptr;
            if (goal != nullptr) {
                if (goal->outer) goal->outer->color = colorC;
                if (goal->thickness) goal->thickness->color = colorC;
                if (goal->shadow) goal->shadow->color = engine::WithAlpha(colorC, 0.25f);
            }
        }
        for (const engine::Ref<BeadLinkSpline>& link : ld->beadLinksList) {
            if (!link || link->isInner) continue;
            engine::MeshRenderer* renderer = link->meshRenderer.Get();
            if (renderer != nullptr && renderer->material) {
                renderer->material->color = darkMode ? darkestPurple : darkPurple;
            }
        }
    }
    if (mSpline) mSpline->color = colorA;
    if (mMoveableSpline) mMoveableSpline->color = colorD;
    if (engine::Text* t = thankYou.Get()) {
        t->color = engine::WithAlpha(darkMode ? whitePurple : darkPurple, 0.0f);
    }
    if (engine::Image* icon = darkModeButton.Get()) {
        const auto& sprite = darkMode ? sun : moon;
        if (sprite) icon->sprite = sprite->Name();
    }
    if (ld != nullptr) {
        if (engine::SpriteRenderer* bg = ld->_bg.Get()) {
            bg->color = darkMode ? darkPurple : levelColor;
        }
    }
    if (engine::Text* t = levelNumText.Get()) t->color = darkMode ? whitePurple : darkPurple;
    // The level's name sits under its number and would vanish into the dark background.
    if (ld != nullptr) {
        if (engine::Text* t = ld->_levelText.Get()) t->color = darkMode ? whitePurple : darkPurple;
    }
    engine::Color overlay = darkMode ? darkPurple : levelColor;
    if (engine::Image* image = levelFade.Get()) image->color = overlay;
    if (engine::Image* image = fade.Get()) image->color = overlay;
}

void GameManager::DarkModeButton() {
    if (engine::SaveStore::Exists("DarkMode")) {
        darkMode = engine::SaveStore::LoadBool("DarkMode", false);
    } else {
        engine::SaveStore::Save("DarkMode", true);
        darkMode = true;
    }
    if (!darkMode) {
        engine::SaveStore::Save("DarkMode", true);
        darkMode = true;
        ReColorScene(whitePurple, darkestPurple, LevelColor());
    } else {
        engine::SaveStore::Save("DarkMode", false);
        darkMode = false;
        ReColorScene(darkPurple, darkPurple, brightPurple);
    }
}
