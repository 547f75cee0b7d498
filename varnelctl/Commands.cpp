#include "varnelctl/Commands.h"

namespace {
void noOptions(QCommandLineParser &) {}
} // namespace

const QList<Command> &commands()
{
    static const QList<Command> list = {
        {{"identify", "Shows the box's device number, name and firmware version.", false, noOptions}, identifyCommand},
        {{"load", "Loads the device firmware image into the box when the box runs another device or version.", false,
          addLoadOptions},
         loadCommand},
        {{"program", "Programs the files into every socket's flash, with the steps asked for.", true,
          addProgramOptions},
         programCommand},
        {{"verify", "Verifies every socket's flash against the files.", true, addChecksumOption}, verifyCommand},
        {{"blank-check", "Checks that every socket's flash is blank.", true, noOptions}, blankCheckCommand},
        {{"read-master", "Reads a range of the MASTER chip's flash into a file.", true, addReadMasterOptions},
         readMasterCommand},
        {{"erase-all", "Erases every sector of every socket's flash.", true, noOptions}, eraseAllCommand},
    };
    return list;
}
