// The adapter's main flow, from the command line to the exit status.
#ifndef VORNIK_SRC_RUN_H_
#define VORNIK_SRC_RUN_H_

namespace vornik {

// Runs the adapter on the process's arguments and returns the exit status:
// 0 for a completed run or the protocol answer, 1 for any reported failure.
int run(int argc, char** argv);

}  // namespace vornik

#endif  // VORNIK_SRC_RUN_H_
