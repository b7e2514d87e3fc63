#include "app/ApplicationMain.h"
#include "app/CommandLine.h"

int main(int argc, char *argv[])
{
    // A command talks to the running client and needs no display; anything else starts the client.
    if (CommandLine::isCommand(argc, argv))
        return CommandLine::run(argc, argv);
    return runApplication(argc, argv);
}
