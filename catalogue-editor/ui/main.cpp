/*
 * Builds the editor application and returns what run gives, which is always 0.
 */
#include "catalogue-editor/ui/CRostaneApp.h"

int main(int argc, char **argv)
{
    CRostaneApp app(argc, argv);
    return app.run();
}
