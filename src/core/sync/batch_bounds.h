#pragma once

#include <QtGlobal>

// How large one "/sync/batch" request may be: at most `rows` operations and
// `bytes` bytes of body. Starts at the largest bounds; a server that answers
// 413 (too large) halves them for the rest of the run.
struct BatchBounds {
    static constexpr qsizetype maxRows = 200;
    static constexpr qsizetype maxBytes = 256 * 1024;

    qsizetype rows = maxRows;
    qsizetype bytes = maxBytes;

    // Half the size of a refused batch of `sentRows` operations and `sentBytes` bytes.
    void halve(qsizetype sentRows, qsizetype sentBytes);
};
