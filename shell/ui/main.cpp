/*
 * The application object is built from the command line, and its run result becomes the exit code.
 */
#include "shell/ui/CVarnelApp.h"

int main(int argc, char **argv)
{
    CVarnelApp app(argc, argv);
    return app.run();
}
