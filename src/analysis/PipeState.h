#pragma once
// The result of every component computation and of TAnalysis::Update.

enum TPipeState {
    pipeOK = 0,     // a new result was produced
    pipeEnd = 1,    // the source has ended; nothing more will come
    pipeStream = 2, // no result yet; more input is needed
    pipeBuffer = 3  // a result was produced and more are pending from held data
};
