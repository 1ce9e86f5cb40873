/*
 * Hands the command line to run_host and returns its status.
 */
#include "application.h"

int main(int argc, char** argv) {
    return kelvora::host::run_host(argc, argv);
}
