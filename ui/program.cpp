/*
 * Hands the command line to runApplication() and returns its exit status.
 */
#include "ui/startup.h"

int main(int argc, char** argv) {
    return quillon::runApplication(argc, argv);
}
