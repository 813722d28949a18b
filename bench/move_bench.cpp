// CPU per frame (the median frame of each move) while a swipe carries a chain of four beads across
// ten waypoints: the chain's steps, the re-marking after each, and the refresh of its six bead
// links every frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "../tests/pieces/PieceBoard.h"

namespace {

// A straight of fourteen waypoints with four beads at its west end, chained as level start
// chains them.
struct ChainBoard : PieceBoard {
    ChainBoard() : PieceBoard(kPlayedMoves) {
        Track({{0, 0, 0}, {13, 0, 0}});
        for (int x = 0; x < 4; ++x)
            beads.push_back(&PlacePiece({float(x), 0}, {1, 1}, PieceType::bead));
        gm->currentBoardState = BoardState::initialize;
        PieceMover& m = *beads[0]->pieceMover;
        WaypointPtr head =
            m.CreateBeadChainFromSwipe(m.cornerWaypoints[0], {2, std::nullopt}, 2, false, true);
        Piece& headPiece = *head->piece;
        headPiece.CreateNewChain(*headPiece.pieceMover->beadChain, false);
        for (Piece* b : beads) b->pieceMover->ResetPieces();
        gm->currentBoardState = BoardState::play;
        rt.Step(20);  // the links finish growing
    }
    std::vector<Piece*> beads;
};

void BM_ChainSwipeAcrossTenWaypoints(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    std::vector<double> frames;
    double movedTo = 0, mean = 0, worst = 0, links = 0;
    for (auto _ : state) {
        ChainBoard board;
        frames.clear();
        board.Swipe(*board.beads[0], 2);
        // The head (the east bead) runs the move; its frames end when the chain lands.
        PieceMover& head = *board.beads[3]->pieceMover;
        while (head.isMoving && frames.size() < 2000) {
            const auto start = Clock::now();
            board.rt.Step();
            frames.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        }
        board.StepUntilPlay();
        double sum = 0;
        for (double f : frames) sum += f;
        mean = frames.empty() ? 0.0 : sum / double(frames.size());
        links = double(board.designer->beadLinksList.size());
        std::sort(frames.begin(), frames.end());
        state.SetIterationTime(frames.empty() ? 0.0 : frames[frames.size() / 2]);
        worst = frames.empty() ? 0.0 : frames.back();
        movedTo = board.PivotAt(*board.beads[3]).x;
    }
    state.counters["frames"] = static_cast<double>(frames.size());
    state.counters["mean_us"] = mean * 1e6;
    state.counters["worst_us"] = worst * 1e6;
    state.counters["links"] = links;
    // 13 when the chain ran its ten steps to the end of the track.
    state.counters["leadX"] = movedTo;
}
// Each move takes some ninety frames and a fresh board, so a fixed count keeps the run short.
BENCHMARK(BM_ChainSwipeAcrossTenWaypoints)
    ->UseManualTime()
    ->Iterations(40)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
