// embed-blocks <program file> <id>=<block file> ...
// Stores each block file as the raw-data block <id> in the .varnel.blocks ELF section of the
// program file (adding the section when it has none); run after each link.

#include "platform/ProgramBlocks.h"

#include <QFile>
#include <QString>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: embed-blocks <program file> <id>=<block file> ...\n");
        return 2;
    }
    const QString program = QString::fromLocal8Bit(argv[1]);
    for (int i = 2; i < argc; ++i) {
        const QString pair = QString::fromLocal8Bit(argv[i]);
        const qsizetype equals = pair.indexOf(QLatin1Char('='));
        bool ok = false;
        const uint id = pair.left(equals).toUInt(&ok);
        if (equals <= 0 || !ok) {
            std::fprintf(stderr, "embed-blocks: '%s' is not <id>=<block file>\n", argv[i]);
            return 2;
        }
        QFile block(pair.mid(equals + 1));
        if (!block.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "embed-blocks: cannot read %s: %s\n", qPrintable(block.fileName()),
                         qPrintable(block.errorString()));
            return 1;
        }
        QString why;
        if (!ProgramBlocks::replace(program, id, block.readAll(), &why)) {
            std::fprintf(stderr, "embed-blocks: %s\n", qPrintable(why));
            return 1;
        }
    }
    return 0;
}
