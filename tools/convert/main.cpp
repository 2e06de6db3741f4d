/*
 * Passes the whole argv on to runConvert, whose parsing starts at index 1, and exits with its
 * result.
 */
#include "tools/convert/convert_command.h"

int main(int argc, char** argv) { return runConvert(argc, argv); }
