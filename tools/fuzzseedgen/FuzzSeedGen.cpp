// Writes the glTF fuzz target's seed models and the model its scene loader fuzzing places: one skinned
// triangle with a material and a looping clip that fires an event, its buffer either embedded as a data URI
// or in a separate .bin file. Built from numbers here, so the repository holds no model files; the same bytes
// every run.
//
//   fuzzseedgen <assets folder> <seed folder>
//     <assets folder>/models/triangle.gltf, triangle.bin   the model the fuzz targets' asset folder holds
//     <seed folder>/triangle.gltf                           the model with its buffer embedded
//     <seed folder>/external.gltf                           the model reading models/triangle.bin
//     <seed folder>/chain.gltf                              a chain of nodes as deep as a model may nest them
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The triangle's binary buffer: its sections in order, each padded to four bytes.
struct Buffer {
    std::string bytes;
    std::vector<std::size_t> sectionStarts;

    template <typename T, std::size_t N>
    void Add(const std::array<T, N>& values) {
        sectionStarts.push_back(bytes.size());
        bytes.append(reinterpret_cast<const char*>(values.data()), sizeof(T) * N);
        bytes.append((4 - bytes.size() % 4) % 4, '\0');
    }
};

// Positions, indices, the clip's key times and its translations (glTF stores little-endian, as we run).
Buffer TriangleBuffer() {
    Buffer buffer;
    buffer.Add(std::array<float, 9>{0, 0, 0, 1, 0, 0, 0, 1, 0});
    buffer.Add(std::array<std::uint16_t, 3>{0, 1, 2});
    buffer.Add(std::array<float, 2>{0, 1});
    buffer.Add(std::array<float, 6>{0, 0, 0, 1, 2, 3});
    return buffer;
}

// One view per section, its padding included (the index view is three indices and a pad: 8 bytes).
std::string BufferViews(const Buffer& buffer) {
    const std::vector<std::size_t>& starts = buffer.sectionStarts;
    std::string text = "\"bufferViews\": [";
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const std::size_t offset = starts[i];
        const std::size_t end = i + 1 < starts.size() ? starts[i + 1] : buffer.bytes.size();
        text += (i ? ", " : "") + std::string("{\"buffer\": 0, \"byteOffset\": ") + std::to_string(offset) +
                ", \"byteLength\": " + std::to_string(end - offset) + "}";
    }
    return text + "]";
}

std::string Base64(const std::string& bytes) {
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        std::uint32_t group = static_cast<std::uint8_t>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) group |= static_cast<std::uint8_t>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) group |= static_cast<std::uint8_t>(bytes[i + 2]);
        text += kAlphabet[(group >> 18) & 63];
        text += kAlphabet[(group >> 12) & 63];
        text += i + 1 < bytes.size() ? kAlphabet[(group >> 6) & 63] : '=';
        text += i + 2 < bytes.size() ? kAlphabet[group & 63] : '=';
    }
    return text;
}

// The model, one line: a root, the skinned triangle with material "M" and its bone, and clip "Move" (looping,
// event "Hit" half way) moving the triangle. The bone is a child of the root, since a skin's joints must be
// nodes of the scene. Scene extras are present and empty, as an exporter writes them.
std::string Triangle(const Buffer& buffer, const std::string& uri) {
    return std::string("{") +
           R"("asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0], "extras": {}}], )"
           R"("nodes": [{"name": "Root", "children": [1, 2]}, {"name": "Tri", "mesh": 0, "skin": 0}, {"name": "Bone"}], )"
           R"("skins": [{"joints": [2]}], )"
           R"("meshes": [{"primitives": [{"attributes": {"POSITION": 0}, "indices": 1, "material": 0}]}], )"
           R"("materials": [{"name": "M", "pbrMetallicRoughness": {"baseColorFactor": [1, 0.5, 0.5, 1]}}], )"
           R"("accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3", "min": [0, 0, 0], "max": [1, 1, 0]}, )"
           R"({"bufferView": 1, "componentType": 5123, "count": 3, "type": "SCALAR"}, )"
           R"({"bufferView": 2, "componentType": 5126, "count": 2, "type": "SCALAR", "min": [0], "max": [1]}, )"
           R"({"bufferView": 3, "componentType": 5126, "count": 2, "type": "VEC3"}], )" +
           BufferViews(buffer) + ", " +
           R"("animations": [{"name": "Move", "channels": [{"sampler": 0, "target": {"node": 1, "path": "translation"}}], )"
           R"("samplers": [{"input": 2, "output": 3}], )"
           R"("extras": {"loop": true, "events": [{"time": 0.5, "function": "Hit", "argument": "x"}]}}], )"
           R"("buffers": [{"byteLength": )" + std::to_string(buffer.bytes.size()) + R"(, "uri": ")" + uri + "\"}]}";
}

// A chain of 128 nodes (the importer's limit), each the only child of the one before: a mutation that adds a
// link, or points a child back up the chain, reaches the refusals of too deep a tree and of a node above itself.
std::string Chain() {
    constexpr int kLinks = 128;
    std::string text = R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}], "nodes": [)";
    for (int n = 0; n < kLinks; ++n) {
        text += (n ? ", " : "") + std::string(R"({"name": "Link)") + std::to_string(n) + '"';
        if (n + 1 < kLinks) text += R"(, "children": [)" + std::to_string(n + 1) + ']';
        text += '}';
    }
    return text + "]}";
}

bool Write(const fs::path& file, const std::string& bytes) {
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::binary);
    out << bytes;
    out.close();
    if (out) return true;
    std::fprintf(stderr, "fuzzseedgen: cannot write %s\n", file.string().c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: fuzzseedgen <assets folder> <seed folder>\n");
        return 2;
    }
    const fs::path assets = argv[1];
    const fs::path seeds = argv[2];
    const Buffer buffer = TriangleBuffer();
    const std::string external = Triangle(buffer, "triangle.bin");
    const std::string embedded = Triangle(buffer, "data:application/octet-stream;base64," + Base64(buffer.bytes));
    const bool written = Write(assets / "models" / "triangle.bin", buffer.bytes) &&
                         Write(assets / "models" / "triangle.gltf", external) &&
                         Write(seeds / "triangle.gltf", embedded) && Write(seeds / "external.gltf", external) &&
                         Write(seeds / "chain.gltf", Chain());
    return written ? 0 : 1;
}
