/*
 * Hands the command line to ty::RunApp and returns its result.
 */
#include "engine/automation/App.h"

int main(int argc, char** argv) { return ty::RunApp(argc, argv); }
