/*
 * Hands the command line to runLogsplit, whose result becomes the exit status.
 */
#include "converter/logsplit.h"

int main(int argc, char* argv[]) {
    return runLogsplit(argc, argv);
}
