// Draws every piece type, shape and size on a plain board in both themes, offscreen, and writes
// the picture to a PNG: the quick way to see what a change to the piece look does.
//
//   piece_sheet [out.png [x y height]]
//
// The picture defaults to piece_sheet.png showing the whole sheet; x, y and height frame a part
// of it (in world units, the light panel's origin cell at 0 0 and the dark one's at 0 -7.5).
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "driver/ToolArgs.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/SortingLayers.h"
#include "game/GameManager.h"
#include "game/LevelDesigner.h"
#include "pieces/Piece.h"
#include "pieces/PieceMover.h"
#include "pieces/RotatableSplineGroup.h"
#include "pieces/SlidingSplineGroup.h"
#include "pieces/SplineGroup.h"
#include "scenes/GroupTemplates.h"
#include "scenes/PieceSprites.h"
#include "scenes/PieceTemplates.h"
#include "shared/GameProduct.h"
#include "track/BeadLinkSpline.h"
#include "track/CustomSplineExtrude.h"
#include "track/Goal.h"

namespace {

// With the default view of 15 world units, 1200 pixels of height give 80 pixels a unit, and 1760
// of width give 22 units, just the width of a panel's board. Changing one of these numbers alone
// crops the boards or leaves a margin.
constexpr int kWidth = 1760;
constexpr int kHeight = 1200;
// World units the sheet spans vertically.
constexpr float kViewHeight = 15.0f;

// The level palette: entry 0 colours the light board, the others the piece kinds.
const std::vector<engine::Color> kPalette = {
    {0.816f, 0.773f, 0.949f, 1.0f},  // lavender
    {1.000f, 0.545f, 0.482f, 1.0f},  // coral
    {0.361f, 0.839f, 0.690f, 1.0f},  // mint
    {1.000f, 0.800f, 0.361f, 1.0f},  // sunflower
    {0.408f, 0.737f, 1.000f, 1.0f},  // sky
    {1.000f, 0.584f, 0.816f, 1.0f},  // pink
    {0.659f, 0.878f, 0.361f, 1.0f},  // lime
};

// The pointers do not own anything: they refer to components on the holder object that MakePanel
// creates, and are good only while the runtime keeps that object. The origin is added to every
// cell and group centre that FillPanel places.
struct Panel {
    GameManager* gameManager;
    LevelDesigner* levelDesigner;
    glm::vec3 origin;
};

// Controller and designer hold data only here: their object stays inactive, so they never start
// a level of their own.
Panel MakePanel(bool dark, glm::vec3 origin,
                const std::shared_ptr<const std::vector<ColorSet>>& colorSets) {
    // The theme colours are filled in before the materials and the board, since both read them
    // back from `gm`.
    engine::Object& holder = engine::CreateObject(dark ? "Dark Controller" : "Light Controller");
    holder.SetActive(false);
    auto& gm = holder.AddComponent<GameManager>();
    auto& ld = holder.AddComponent<LevelDesigner>();
    gm.darkMode = dark;
    gm.darkPurple = PieceTemplates::Theme::kDarkPurple;
    gm.whitePurple = PieceTemplates::Theme::kWhitePurple;
    gm.darkestPurple = PieceTemplates::Theme::kDarkestPurple;
    gm.brightPurple = PieceTemplates::Theme::kBrightPurple;
    // Entry 0 is the palette index FillPanel uses for the discs and the slider: 0, lavender, on
    // the light panel and 3, sunflower, on the dark one. The pieces do not go through this list;
    // they index the palette directly.
    gm.levelColorsInts = {dark ? 3 : 0, 1, 2, 3, 4, 5, 6};
    ld.gameManager = &gm;
    ld.colorSets = colorSets;
    ld._splineMaterial = engine::Material::Create("Spline", gm.darkPurple);
    ld._movingSplineMaterial = engine::Material::Create("Moving Spline", gm.brightPurple);

    // The board under this panel's pieces.
    engine::Object& board = engine::CreateObject("Board");
    // The offset is to the board's centre: for the light panel, a board of 22 by 7 centred on
    // (9.5, 2.75) covers x from -1.5 to 20.5 and y from -0.75 to 6.25. The camera looks from z
    // -10, so z 1 lies behind the pieces at -0.08.
    board.GetTransform().SetPosition(origin + glm::vec3(9.5f, 2.75f, 1.0f));
    auto& sr = board.AddComponent<engine::SpriteRenderer>();
    sr.sprite = engine::SpriteLibrary::Get("roundedRect");
    sr.drawMode = engine::SpriteDrawMode::Sliced;
    sr.size = {22.0f, 7.0f};
    sr.color = dark ? gm.darkPurple : (*colorSets)[0].colorList[0];
    sr.sortingLayerName = "Background";
    return {&gm, &ld, origin};
}

// Builds one piece at a cell of the panel, under a pivot of its own, and returns the live
// component so that the caller can link, unlock or reorder it. `kind` is a palette index and is
// not checked: it must be from 0 to 6, and entry 0 is the light board's own colour.
Piece& MakePiece(const Panel& panel, glm::vec2 cell, PieceType type, PieceShape shape,
                 glm::vec2 size, int kind, bool locked = false) {
    glm::vec3 at = panel.origin + glm::vec3(cell, -0.08f);
    engine::Object* object =
        engine::Instantiate(PieceTemplates::Piece(), at, glm::quat(1, 0, 0, 0));
    if (type == PieceType::mini) object->GetTransform().SetLocalScale(glm::vec3(0.67f));
    engine::Object& pivot = engine::CreateObject("Pivot Piece");
    // Here the piece carries the position and this function never moves the pivot; the ring
    // further down does it the other way round.
    object->GetTransform().SetParent(&pivot.GetTransform(), true);
    auto* piece = object->GetComponent<Piece>();
    // The owners, pivot, type and shape are assigned before SetUpPiece, because that call is
    // handed only the size, the colour and the lock.
    piece->levelDesigner = panel.levelDesigner;
    piece->gameManager = panel.gameManager;
    piece->pivot = &pivot;
    piece->pieceType = type;
    piece->pieceShape = shape;
    const auto& colors = (*panel.levelDesigner->colorSets)[0].colorList;
    piece->SetUpPiece(size, colors[static_cast<size_t>(kind)], locked);
    // The size the entry animation leaves pieces at.
    object->GetTransform().SetLocalScale(glm::vec3(type == PieceType::mini ? 0.67f : 0.9f));
    return *piece;
}

// Draws one strand between two beads that are already set up, since it attaches to their centre
// pivots. The ends are assigned before the connector is set up, and the radius and range before
// UpdateSpline, which comes last.
void Link(const Panel& panel, Piece& a, Piece& b, engine::Color color, float radius, bool inner) {
    engine::Object* object =
        engine::Instantiate(PieceTemplates::BeadLink(), glm::vec3(0.0f), glm::quat(1, 0, 0, 0));
    auto* link = object->GetComponent<BeadLinkSpline>();
    link->beadA = a.centerPivot;
    link->beadB = b.centerPivot;
    link->SetUpSplineConnector(color);
    link->isInner = inner;
    link->customSplineExtrude->SetRadius(radius);
    link->customSplineExtrude->SetRange({0.0f, 1.0f});
    link->UpdateSpline();
    // Both beads record the strand. In the chain of three, with two strands to a gap, the middle
    // bead ends up with four entries and each end bead with two.
    a.beadLinkSpline.emplace_back(link);
    b.beadLinkSpline.emplace_back(link);
    (void)panel;
}

// Runs once for each panel with the same cells, so a piece sits at the same place in both themes
// and can be compared. Pieces stand in rows at y 4, 2 and 0, and the track groups stand to the
// right, from x 15 on.
void FillPanel(const Panel& panel) {
    GameManager& gm = *panel.gameManager;
    const bool dark = gm.darkMode;
    // Normal pieces in every size.
    MakePiece(panel, {0, 4}, PieceType::normal, PieceShape::square, {1, 1}, 1);
    MakePiece(panel, {2, 4}, PieceType::normal, PieceShape::square, {2, 1}, 2);
    MakePiece(panel, {5, 4}, PieceType::normal, PieceShape::square, {1, 2}, 3);
    MakePiece(panel, {7, 4}, PieceType::normal, PieceShape::square, {2, 2}, 4);
    MakePiece(panel, {10, 4}, PieceType::normal, PieceShape::square, {3, 2}, 5);
    MakePiece(panel, {1, 4}, PieceType::normal, PieceShape::circle, {1, 1}, 6);

    // Minis of every shape.
    const PieceShape minis[] = {PieceShape::square,     PieceShape::pentagon, PieceShape::triangle,
                                PieceShape::halfcircle, PieceShape::circle,   PieceShape::hexagon};
    // The index gives both the cell and the colour: shape 0 takes palette entry 1 and shape 5
    // takes entry 6, the last one. A seventh shape would need another palette entry, or `1 + i`
    // would read past the end.
    for (int i = 0; i < 6; ++i) {
        MakePiece(panel, {static_cast<float>(i), 2}, PieceType::mini, minis[i], {1, 1}, 1 + i);
    }

    // Beads: a free one, a locked one, and a linked chain of three.
    MakePiece(panel, {7, 2}, PieceType::bead, PieceShape::circle, {1, 1}, 2);
    // The same colour as the free bead beside it, so that the lock is the only difference between
    // the two.
    MakePiece(panel, {8, 2}, PieceType::bead, PieceShape::circle, {1, 1}, 2, true);
    // All three beads must exist before any strand is made, so their addresses are kept and the
    // links are drawn in a second loop.
    Piece* chain[3];
    for (int i = 0; i < 3; ++i) {
        chain[i] = &MakePiece(panel, {10.0f + static_cast<float>(i), 2}, PieceType::bead,
                              PieceShape::circle, {1, 1}, 4);
    }
    // The light rim is the shade held by the bead itself, so it is read after the chain is built;
    // the first bead can stand for all three because they share a colour.
    const engine::Color rim = dark ? gm.darkestPurple : chain[0]->darkPurple;
    for (int i = 0; i < 2; ++i) {
        // Each gap gets two strands on the same path: one of radius 0.15 in the beads' colour, and
        // one of 0.23 in the rim colour, which leaves 0.08 showing on either side.
        Link(panel, *chain[i], *chain[i + 1], (*panel.levelDesigner->colorSets)[0].colorList[4],
             0.15f, true);
        Link(panel, *chain[i], *chain[i + 1], rim, 0.23f, false);
    }

    // Slots: with their marks, plain, and the octagon socket closed and opened by its bolt.
    MakePiece(panel, {0, 0}, PieceType::slot, PieceShape::pentagon, {1, 1}, 2);
    MakePiece(panel, {1, 0}, PieceType::slot, PieceShape::triangle, {1, 1}, 3);
    MakePiece(panel, {2, 0}, PieceType::slot, PieceShape::halfcircle, {1, 1}, 4);
    MakePiece(panel, {3, 0}, PieceType::slot, PieceShape::square, {1, 1}, 5);
    // This socket is given no group and is never unlocked, so it shows the closed look beside the
    // opened one.
    MakePiece(panel, {5, 0}, PieceType::slot, PieceShape::octogon, {1, 1}, 1);

    engine::Object& groupObject = engine::CreateObject("Bolted Group");
    // A bare group with no track, there only so that the socket has one to refer to when it is
    // unlocked. It is assigned before UnlockBoltedPivot is called.
    auto& group = groupObject.AddComponent<SplineGroup>();
    group.splineGroupType = SplineGroupType::rotatable;
    Piece& socket = MakePiece(panel, {7, 0}, PieceType::slot, PieceShape::octogon, {1, 1}, 1);
    socket.currentSplineGroup = &group;
    // The socket and its bolt share cell (7, 0) and the same depth, so position cannot decide
    // which is in front. The orders do: 1 to 3 for the socket, 13 to 15 for the bolt.
    socket.MoveSortingOrder(1, 2, 3);
    socket.UnlockBoltedPivot();
    Piece& bolt = MakePiece(panel, {7, 0}, PieceType::normal, PieceShape::octogon, {1, 1}, 6);
    bolt.MoveSortingOrder(13, 14, 15);
    // The same bolt with no socket under it, to show its whole outline.
    MakePiece(panel, {9, 0}, PieceType::normal, PieceShape::octogon, {1, 1}, 6);

    // The ring, the goal, and the ring resting on a goal.
    auto ring = [&](glm::vec2 cell) {
        // The ring is created at the origin and hung on its pivot, and then the pivot is moved to
        // the cell, so the ring's place comes from the pivot. It does not go through MakePiece, so
        // its size and manager are assigned by hand.
        engine::Object* object =
            engine::Instantiate(PieceTemplates::Ring(), glm::vec3(0.0f), glm::quat(1, 0, 0, 0));
        engine::Object& pivot = engine::CreateObject("Ring Pivot");
        object->GetTransform().SetParent(&pivot.GetTransform(), false);
        pivot.GetTransform().SetPosition(panel.origin + glm::vec3(cell, 0.0f));
        auto* piece = object->GetComponent<RingPiece>();
        piece->pivot = &pivot;
        piece->size = {1, 1};
        piece->gameManager = &gm;
        piece->SetUpPiece({1, 1}, engine::Color(0, 0, 0, 1), false);
        object->GetTransform().SetLocalScale(glm::vec3(0.9f));
    };
    auto goal = [&](glm::vec2 cell) {
        engine::Object* object = engine::Instantiate(
            PieceTemplates::Goal(), panel.origin + glm::vec3(cell, -1.0f), glm::quat(1, 0, 0, 0));
        auto* g = object->GetComponent<Goal>();
        // Only the dark panel recolours the goal; the light one keeps the colours of the template.
        if (dark) {
            g->outer->color = gm.darkestPurple;
            g->thickness->color = gm.darkestPurple;
            g->shadow->color = engine::WithAlpha(gm.darkestPurple, 0.25f);
        }
        object->GetTransform().SetLocalScale(glm::vec3(0.33f));
    };
    ring({11, 0});
    goal({12, 0});
    // This goal and the ring after it are given the same cell, which is what makes the ring rest
    // on a goal.
    goal({13, 0});
    ring({13, 0});

    // The track groups: a disc with its centre mark popped in, a slider's box, and a bolted
    // disc whose socket waits for its bolt.
    const engine::Color levelColor =
        (*panel.levelDesigner->colorSets)[0].colorList[static_cast<size_t>(gm.levelColorsInts[0])];
    // Centres fall on half cells, where four cells meet: the disc at (15.5, 0.5) has the cells
    // from (15, 0) to (16, 1) around it.
    auto disc = [&](glm::vec2 centre, bool bolted) -> RotatableSplineGroup& {
        engine::Object* object =
            engine::Instantiate(GroupTemplates::RotationPivot(),
                                panel.origin + glm::vec3(centre, 0.0f), glm::quat(1, 0, 0, 0));
        auto* g = object->GetComponent<RotatableSplineGroup>();
        // Whether the disc is bolted is decided before the set-up call. The centre mark is scaled
        // by hand afterwards, and only on a disc without a bolt.
        g->isBolted = bolted;
        g->SetUpRotationGroup(levelColor, &gm);
        if (!bolted) g->bullsEye->GetTransform().SetLocalScale(glm::vec3(1.0f));
        return *g;
    };
    disc({15.5f, 4.5f}, false);
    RotatableSplineGroup& bolted = disc({15.5f, 0.5f}, true);
    Piece& closed = MakePiece(panel, {15, 0}, PieceType::slot, PieceShape::octogon, {1, 1}, 1);
    // The socket belongs to the bolted disc and sits on its lower left cell. It gets the same low
    // orders as the opened socket above, so the two can be compared.
    closed.currentSplineGroup = &bolted;
    closed.MoveSortingOrder(1, 2, 3);

    engine::Object* box =
        engine::Instantiate(GroupTemplates::SlidingPivot(),
                            panel.origin + glm::vec3(17.5f, 2.5f, 0.0f), glm::quat(1, 0, 0, 0));
    auto* slider = box->GetComponent<SlidingSplineGroup>();
    slider->spriteRect = engine::SpriteLibrary::Get("roundedRect");
    Level::AMoveable record;
    // The record repeats the position the box was created at, so that the group and its level data
    // agree on where it stands.
    record.loc = box->GetTransform().Position();
    record.size = {3, 1};
    record.isHorizontal = true;
    slider->SetUpSlidingGroup(levelColor, record, nullptr, &gm);
}

}  // namespace

const char kUsage[] =
    "usage: piece_sheet [OUT.png [X Y HEIGHT]]\n"
    "  OUT.png         the picture to write (default piece_sheet.png)\n"
    "  X Y HEIGHT      the part of the sheet to frame, in world units (default: all of it)\n"
    "  --help          show this text and exit\n";

// The whole command line is checked before the window opens, so a bad argument ends with 2 and
// draws nothing. A failure to open the window, read the pixels or write the picture ends with 1.
int main(int argc, char** argv) {
    engine::SetProduct(GameProduct());
    using namespace torvy::tools;
    std::string out = "piece_sheet.png";
    // The x and y are the centre of the view, and z holds its height, not a depth. By default it
    // covers y from -8.25, the bottom edge of the dark board, to 6.75, half a unit above the light
    // one.
    glm::vec3 view(9.5f, -0.75f, kViewHeight);
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (IsHelp(a)) return Help(kUsage);
        // IsOption lets negative numbers through, so an X of -3 is kept as a value and not refused
        // as an option.
        if (IsOption(a)) return Refuse("piece_sheet", "unknown option " + a, kUsage);
        positional.push_back(a);
    }
    // That leaves none, one or four arguments: a partial frame is refused instead of being filled
    // up with defaults.
    if (positional.size() == 2 || positional.size() == 3 || positional.size() > 4) {
        return Refuse("piece_sheet", "give the picture alone, or with X, Y and HEIGHT", kUsage);
    }
    if (!positional.empty()) out = positional[0];
    if (positional.size() == 4) {
        // Argument k + 1 goes to component k, past the file name: `a.png 3 2 5` centres the view
        // on (3, 2) and makes it 5 units high.
        for (int k = 0; k < 3; ++k) {
            if (!ParseNumber(positional[static_cast<size_t>(k) + 1], view[k])) {
                return Refuse("piece_sheet", "X, Y and HEIGHT are numbers", kUsage);
            }
        }
        if (view.z <= 0.0f) return Refuse("piece_sheet", "HEIGHT is above 0", kUsage);
    }
    std::string error;
    // The window is declared before the runtime, so on every return the runtime and its objects
    // are destroyed first, while the window still exists.
    std::shared_ptr<engine::Window> window = engine::Window::OpenOffscreen(kWidth, kHeight, error);
    if (!window) {
        std::fprintf(stderr, "piece_sheet: no offscreen GL: %s\n", error.c_str());
        return 1;
    }
    // The boards name the "Background" layer, so the layers are defined before any panel is built.
    engine::SortingLayers::Define(
        {"Background", "Default", "Splines", "Aglets", "Goal", "Pieces", "Ring", "Foreground"});
    engine::Runtime rt;
    // MakePanel and the slider fetch "roundedRect" from the sprite library by name, so the sprites
    // are registered first.
    PieceSprites::Register();

    engine::Object& camObject = rt.CreateObject("Main Camera");
    camObject.tag = "MainCamera";
    camObject.GetTransform().SetPosition({view.x, view.y, -10.0f});
    auto& camera = camObject.AddComponent<engine::Camera>();
    // An orthographic size is half the visible height: the default 15 gives 7.5.
    camera.orthographicSize = view.z * 0.5f;
    camera.backgroundColor = {0.95f, 0.94f, 0.98f, 1.0f};

    // A single colour set, shared by both panels; the code above reads set 0 throughout.
    auto colorSets = std::make_shared<std::vector<ColorSet>>(1);
    (*colorSets)[0].colorList = kPalette;
    FillPanel(MakePanel(false, {0.0f, 0.0f, 0.0f}, colorSets));
    // The dark panel lies 7.5 units lower. As a board is 7 high, that leaves a gap of half a unit,
    // from y -0.75 down to -1.25.
    FillPanel(MakePanel(true, {0.0f, -7.5f, 0.0f}, colorSets));

    rt.Service<engine::RenderSystem>().SetBackend(window);
    // Long enough for the open slot's halo to pop to its size.
    rt.Step(45);
    engine::PixelImage image;
    // WritePng runs only when the pixels were read, so a failed read never leaves an empty
    // picture; both failures give the same message.
    if (!window->ReadPixels(image) || !engine::WritePng(image, out)) {
        std::fprintf(stderr, "piece_sheet: could not write %s\n", out.c_str());
        return 1;
    }
    // The render system lets go of the window before main returns, while both still exist.
    rt.Service<engine::RenderSystem>().SetBackend(nullptr);
    std::printf("%s\n", out.c_str());
    return 0;
}
