#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

// The bad block list as shown: a count line, an empty line, one block number a line.
QString badBlockListText(int32_t count, const std::vector<int32_t> &blocks);
