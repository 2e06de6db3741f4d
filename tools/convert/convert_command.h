// praxolin-convert's command line: reads one object (.lnz or .obj) and writes
// it as .lnz, .obj, .svg or .png, or a square PNG thumbnail.
#pragma once

// Runs one conversion; returns the exit status: 0 only when the output is
// complete, 1 after one line on standard error naming what is wrong.
int runConvert(int argc, char** argv);
