/*
 * Builds the table that maps each command name to its spec and its run function. The spec's flags
 * decide whether a command works on a device and whether it accepts --box. All six "nand" entries
 * run the same nandCommand and differ here only in name and description.
 */
#include "varnelctl/Commands.h"

namespace {
// For commands whose only options are the shared ones: it adds nothing to the parser.
void noOptions(QCommandLineParser &) {}
} // namespace

const QList<Command> &commands()
{
    // A function-local static is built on the first call, and C++ makes that initialisation
    // thread-safe. The fifth field, usesBox, is false only for list, job create and records sync;
    // every other entry takes its default of true. The third field, deviceCommand, is true for
    // program, verify, blank-check, read-master, erase-all and the nand commands.
    static const QList<Command> list = {
        {{"list", "Lists the boxes the driver library reaches, with their serials.", false, noOptions, false},
         listCommand},
        {{"identify", "Shows the box's device number, name and firmware version.", false, noOptions}, identifyCommand},
        {{"load", "Loads the device firmware image into the box when the box runs another device or version.", false,
          addLoadOptions},
         loadCommand},
        {{"program",
          "Erases the files' sectors, programs the files into every socket's flash and verifies them, unless told "
          "otherwise.",
          true, addProgramOptions},
         programCommand},
        {{"job create",
          "Writes a job file naming the image, the files and the steps of a download run, with their SHA-256.", false,
          addJobCreateOptions, false},
         jobCreateCommand},
        {{"run", "Runs a job file: checks every file it names, then the box's image, then runs its steps.", false,
          addRunOptions},
         runCommand},
        {{"verify", "Verifies every socket's flash against the files.", true, addChecksumOption}, verifyCommand},
        {{"blank-check", "Checks that every socket's flash is blank.", true, noOptions}, blankCheckCommand},
        {{"read-master", "Reads a range of the MASTER chip's flash into a file.", true, addReadMasterOptions},
         readMasterCommand},
        {{"erase-all", "Erases every sector of every socket's flash.", true, noOptions}, eraseAllCommand},
        {{"nand info", "Shows the NAND's name, geometry, bad block count and FAT start block.", true, addNandOptions},
         nandCommand},
        {{"nand bad-blocks", "Lists the NAND's bad blocks.", true, addNandOptions}, nandCommand},
        {{"nand erase", "Erases the NAND blocks FIRST to LAST, skipping bad ones.", true, addNandOptions}, nandCommand},
        {{"nand erase-all", "Erases every NAND block.", true, addNandOptions}, nandCommand},
        {{"nand download", "Writes up to three files into the NAND from their blocks.", true, addNandOptions},
         nandCommand},
        {{"nand read", "Reads COUNT NAND blocks from BLOCK into a file.", true, addNandOptions}, nandCommand},
        {{"records sync", "Ships every run record kept on this PC that the line database lacks.", false, noOptions,
          false},
         recordsSyncCommand},
    };
    // The list lives until the program exits, so callers may keep references to its entries.
    return list;
}
