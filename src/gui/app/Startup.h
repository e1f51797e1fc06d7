#pragma once

// The whole life of the process: checks, single instance, the main window and its message
// loop. Returns the process exit code.
int runVellora(int argc, char **argv);
