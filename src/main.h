#pragma once

// The application's entry point: runs the root view; the program's arguments are not read.
int quarnetMain(int argc, char** argv);
