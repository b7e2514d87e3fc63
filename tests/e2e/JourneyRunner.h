#pragma once

#include <QObject>

#include <functional>
#include <memory>

class ClientDriver;

// Starts the client exactly as ulvex-vpn starts, runs the journey's test functions against it (the
// QtTest command line picks them, so one journey can span several starts of the client), then quits
// the client as a user's Ctrl+Q does. Returns the number of failed tests, or the client's own failing
// exit status.
int runJourney(int argc, char *argv[],
               const std::function<std::unique_ptr<QObject>(ClientDriver &)> &makeJourney);

// main() of a journey executable.
#define ULVEX_JOURNEY_MAIN(JourneyClass)                                                                     \
    int main(int argc, char *argv[])                                                                         \
    {                                                                                                        \
        return runJourney(argc, argv,                                                                        \
                          [](ClientDriver &driver) { return std::make_unique<JourneyClass>(driver); });      \
    }
