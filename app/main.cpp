/*
 * Passes the command line to the workstation startup and returns its exit code as the process exit
 * code.
 */
#include "app/AppStartup.h"

int main(int argc, char** argv) {
    return orkal::app::RunWorkstation(argc, argv);
}
