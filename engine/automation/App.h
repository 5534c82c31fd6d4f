#pragma once

namespace ty {

// The command line: parses the automation options, starts the engine, opens
// the first scene, runs the script and the frame loop. Returns the exit status.
int RunApp(int argc, char** argv);

}  // namespace ty
