/*
 * Hands the command line to MerivonStartup::run, whose result becomes the exit code.
 */
#include "shell/merivonstartup.h"

int main(int argc, char** argv)
{
    return MerivonStartup::run(argc, argv);
}
