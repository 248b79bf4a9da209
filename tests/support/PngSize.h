// The pixel size a PNG file declares in its header, for tests that check what a capture wrote.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace testing_support {

struct PngSize {
    int width = 0, height = 0;
};

// {0, 0} when the file is missing or not a PNG.
inline PngSize ReadPngSize(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    unsigned char header[24] = {};
    if (!file.read(reinterpret_cast<char*>(header), sizeof header)) return {};
    const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (!std::equal(signature, signature + 8, header)) return {};
    auto big = [&](int at) { return header[at] << 24 | header[at + 1] << 16 | header[at + 2] << 8 | header[at + 3]; };
    return {big(16), big(20)};
}

}  // namespace testing_support
