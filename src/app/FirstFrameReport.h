#pragma once

// For the start-up benchmark: with TARVIK_FIRST_FRAME_REPORT set in the environment, the first
// frame that a document's window paints writes one line to standard error, "first frame at
// <monotonic clock in ns> ns, <activities> activities", and the program quits. Without the
// variable nothing is installed.
void installFirstFrameReportFromEnvironment();
