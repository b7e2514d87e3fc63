#pragma once

#include <functional>

class AppDelegate;

// The client's whole start-up and event loop: application identity, the single-instance guard, the
// delegate and the termination signals. afterLaunching, when given, runs on the main thread right
// after the delegate's start-up sequence (the demo drives the started client from there). Returns
// the process's exit status.
int runApplication(int &argc, char **argv, const std::function<void(AppDelegate &)> &afterLaunching = {});
