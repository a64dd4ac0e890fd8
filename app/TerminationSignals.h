#pragma once

// SIGTERM, SIGINT and SIGHUP end the program the way its own Close command does, so that a
// session logout or a service manager still gets the orderly shutdown (every key of the
// virtual device released, the workers stopped). The handler only writes a byte to a pipe;
// the user-interface thread watches the pipe's read end.
//
// Installs the handlers once; answers the read end, or -1 when no pipe could be made.
int InstallTerminationSignals();

// Reads what the handler wrote; true when a signal came.
bool DrainTerminationSignals(int readFd);
