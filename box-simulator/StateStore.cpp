/*
 * Keeps a box's BoxState as files in one folder: firmware.bin, socket-N.bin per socket, nand.bin
 * in a small binary layout, and box.json holding the flags. loadBoxState treats a missing box.json
 * as no state and starts fresh. saveBoxState writes only the parts marked dirty, each replaced
 * whole, and clears the dirty flags only when every write succeeded.
 */
#include "box-simulator/StateStore.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QtEndian>

namespace {

const char kNandMagic[8] = {'Q', 'S', 'N', 'A', 'N', 'D', '0', '1'};

QString fileIn(const QString &folder, const QString &name)
{
    return QDir(folder).filePath(name);
}

QString socketFile(int socket)
{
    return QStringLiteral("socket-%1.bin").arg(socket);
}

// QSaveFile writes to a temporary file and replaces the target only on commit, so a failed save
// leaves the old file whole.
bool writeWhole(const QString &path, const QByteArray &data)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(data);
    return file.commit();
}

QByteArray bytesOf(const std::vector<uint8_t> &data)
{
    return QByteArray(reinterpret_cast<const char *>(data.data()), qsizetype(data.size()));
}

// A missing or unreadable file reads as empty, the same as an empty file.
std::vector<uint8_t> readBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = file.readAll();
    return std::vector<uint8_t>(data.begin(), data.end());
}

// Layout: the 8 magic bytes, then block size and block count as little-endian 32-bit words, then
// per block its index and its bytes. Two blocks of 16384 bytes give 16 + 2 × (4 + 16384) = 32792
// bytes. decodeNand reads each entry as exactly blockSize bytes.
QByteArray encodeNand(const BoxState &state, uint32_t blockSize)
{
    QByteArray data(kNandMagic, sizeof kNandMagic);
    auto append32 = [&data](uint32_t value) {
        const uint32_t le = qToLittleEndian(value);
        data.append(reinterpret_cast<const char *>(&le), 4);
    };
    append32(blockSize);
    append32(uint32_t(state.nandBlocks.size()));
    for (const auto &[block, bytes] : state.nandBlocks) {
        append32(block);
        data.append(bytesOf(bytes));
    }
    return data;
}

// Blocks stored for another geometry are dropped: the NAND was swapped.
void decodeNand(const QByteArray &data, const NandGeometry &nand, BoxState &state)
{
    if (data.size() < 16 || !data.startsWith(QByteArray(kNandMagic, sizeof kNandMagic)))
        return;
    auto read32 = [&data](qsizetype offset) { return qFromLittleEndian<uint32_t>(data.constData() + offset); };
    const uint32_t blockSize = read32(8);
    const uint32_t count = read32(12);
    // A block size of 0 is what saveBoxState writes when no block is stored, so such a file loads
    // nothing; a different size means the geometry changed.
    if (blockSize != nand.blockSize || blockSize == 0)
        return;
    qsizetype offset = 16;
    // Stops early at a truncated entry, so a count larger than the data can't read past its end.
    for (uint32_t i = 0; i < count && data.size() - offset >= qsizetype(4 + blockSize); ++i) {
        const uint32_t block = read32(offset);
        const auto *begin = reinterpret_cast<const uint8_t *>(data.constData() + offset + 4);
        // Blocks beyond totalBlocks are skipped but still stepped over.
        if (block < nand.totalBlocks)
            state.nandBlocks[block] = std::vector<uint8_t>(begin, begin + blockSize);
        offset += 4 + qsizetype(blockSize);
    }
}

} // namespace

// With XDG_STATE_HOME=/var/s the folder is /var/s/quellink-sim; when it is unset or empty, the
// folder falls under ~/.local/state.
QString defaultStateFolder()
{
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (base.isEmpty())
        base = QDir::home().filePath(QStringLiteral(".local/state"));
    return QDir(base).filePath(QStringLiteral("quellink-sim"));
}

BoxState loadBoxState(const QString &folder, const Scenario &scenario)
{
    QFile metaFile(fileIn(folder, QStringLiteral("box.json")));
    if (!metaFile.open(QIODevice::ReadOnly))
        return freshBoxState(scenario);
    const QJsonObject meta = QJsonDocument::fromJson(metaFile.readAll()).object();

    BoxState state;
    state.firmware = readBytes(fileIn(folder, QStringLiteral("firmware.bin")));
    // Firmware is padded with 0xFF or cut to the box flash size the scenario gives now.
    state.firmware.resize(boxFlashBytes(scenario), 0xFF);
    state.firmwareValid = meta.value(QLatin1String("firmwareValid")).toBool();
    // A missing fatStartBlock takes the scenario's value.
    state.fatStartBlock = uint32_t(meta.value(QLatin1String("fatStartBlock")).toDouble(scenario.nand.fatStartBlock));
    for (int i = 0; i < kSocketCount; ++i)
        state.sockets[size_t(i)] = readBytes(fileIn(folder, socketFile(i)));
    QFile nandFile(fileIn(folder, QStringLiteral("nand.bin")));
    if (nandFile.open(QIODevice::ReadOnly))
        decodeNand(nandFile.readAll(), scenario.nand, state);
    return state;
}

bool saveBoxState(const QString &folder, BoxState &state)
{
    // Nothing dirty: success without touching the disk.
    if (!state.anyDirty())
        return true;
    if (!QDir().mkpath(folder))
        return false;
    // ok &= keeps writing the other files after one fails.
    bool ok = true;
    if (state.firmwareDirty)
        ok &= writeWhole(fileIn(folder, QStringLiteral("firmware.bin")), bytesOf(state.firmware));
    for (int i = 0; i < kSocketCount; ++i)
        if (state.socketDirty[size_t(i)])
            ok &= writeWhole(fileIn(folder, socketFile(i)), bytesOf(state.sockets[size_t(i)]));
    if (state.nandDirty) {
        // The size is taken from the first stored block; with none it is 0, which decodeNand
        // refuses.
        const uint32_t blockSize = state.nandBlocks.empty() ? 0 : uint32_t(state.nandBlocks.begin()->second.size());
        ok &= writeWhole(fileIn(folder, QStringLiteral("nand.bin")), encodeNand(state, blockSize));
    }
    // Written last, so it never names a firmware the data files don't hold yet.
    if (state.metaDirty || state.firmwareDirty) {
        QJsonObject meta;
        meta.insert(QLatin1String("firmwareValid"), state.firmwareValid);
        meta.insert(QLatin1String("fatStartBlock"), double(state.fatStartBlock));
        ok &= writeWhole(fileIn(folder, QStringLiteral("box.json")), QJsonDocument(meta).toJson());
    }
    // After a failure every flag stays set, so the next save writes all those parts again.
    if (ok) {
        state.firmwareDirty = state.metaDirty = state.nandDirty = false;
        state.socketDirty.fill(false);
    }
    return ok;
}
