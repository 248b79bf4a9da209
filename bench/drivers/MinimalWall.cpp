// The floor of the wall-of-cubes scenario on this rasteriser: the same scene with no engine at all (SDL2 and
// OpenGL 3.3 only). Each frame culls the 10,000 cubes' bounds against the frustum, groups the visible ones by
// their material, uploads their matrices (16 floats each) and draws one instanced batch per material (20), Lambert-lit in the
// vertex shader, then swaps. Timed as the engine's driver times itself, so the two compare in one run:
//   tarrow_minimal_wall [--away] [--size 64x36] [--warmup 60] [--frames 600]
#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/Memory.h"

namespace {

// Draws a fixed instanced scene in a loop and prints its mean and 95th-percentile frame time.
// Nearly all OpenGL state is set once before the loop: the program, the vertex array and the
// instance buffer stay bound, and the frames rely on those bindings. Each frame passes cubes
// through the frustum planes into per-material matrix lists, joins these into one upload, then
// walks the lists in the same order to draw them. The matrix type stores its columns one after
// another, as OpenGL expects, so its floats go to uniforms untransposed.
struct Mat4 {
    std::array<float, 16> m{};  // column-major
    static Mat4 Identity() {
        Mat4 r;
        r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1;
        return r;
    }
    float& at(int row, int column) { return m[static_cast<std::size_t>(column * 4 + row)]; }
    float at(int row, int column) const { return m[static_cast<std::size_t>(column * 4 + row)]; }
};
// The product applies b first and then a to a column vector, so the projection goes on the left
// and the view on the right.
Mat4 Multiply(const Mat4& a, const Mat4& b) {
    Mat4 r;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) sum += a.at(row, k) * b.at(k, column);
            r.at(row, column) = sum;
        }
    return r;
}

// The mat4 at location 2 takes four locations, 2 to 5, one per column. Using mat3(model) on
// normals is enough because the instance matrices only translate; non-uniform scale would need an
// inverse transpose.
const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in mat4 model;
uniform mat4 viewProjection;
uniform vec3 toLight;
uniform vec3 colour;
out vec3 lit;
void main() {
    gl_Position = viewProjection * (model * vec4(position, 1.0));
    lit = colour * (0.3 + max(dot(mat3(model) * normal, toLight), 0.0));
})";
const char* kFragmentShader = R"(#version 330 core
in vec3 lit;
out vec4 pixel;
void main() { pixel = vec4(lit, 1.0); })";

GLuint Compile(GLenum type, const char* source) {
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

}  // namespace

int main(int argc, char** argv) {
    bool away = false;
    int width = 64, height = 36, warmUp = 60, measured = 600;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool more = i + 1 < argc;
        // A malformed size fails inside its own condition after using up its value, then falls
        // through the chain to the usage message, since arg still holds "--size".
        if (arg == "--away") away = true;
        else if (arg == "--size" && more && std::sscanf(argv[++i], "%dx%d", &width, &height) == 2) {}
        else if (arg == "--warmup" && more) warmUp = std::atoi(argv[++i]);
        else if (arg == "--frames" && more) measured = std::atoi(argv[++i]);
        else {
            std::fprintf(stderr, "usage: tarrow_minimal_wall [--away] [--size WxH] [--warmup N] [--frames N]\n");
            return 2;
        }
    }
    // A positive frame count also guarantees at least one timing for the mean and percentile
    // below; a warm-up of zero is allowed.
    if (width <= 0 || height <= 0 || measured <= 0 || warmUp < 0) return 2;
    engine::KeepFreedMemory();  // as the engine's driver does, so the two pay the same allocator
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "tarrow_minimal_wall: no display: %s\n", SDL_GetError());
        return 1;
    }
    // SDL reads these attributes when it creates the window and context, so they have to be set
    // first.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_Window* window = SDL_CreateWindow("Minimal wall", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width,
                                          height, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    if (!window || !SDL_GL_CreateContext(window)) {
        std::fprintf(stderr, "tarrow_minimal_wall: no OpenGL 3.3 window: %s\n", SDL_GetError());
        return 1;
    }
    // No waiting for vertical sync, or the timings would show the display's refresh rate instead
    // of the work done.
    SDL_GL_SetSwapInterval(0);

    const GLuint program = glCreateProgram();
    glAttachShader(program, Compile(GL_VERTEX_SHADER, kVertexShader));
    glAttachShader(program, Compile(GL_FRAGMENT_SHADER, kFragmentShader));
    glLinkProgram(program);

    // One cube of 1 m: 24 vertices (position, normal), 36 indices.
    std::vector<float> vertices;
    std::vector<unsigned> indices;
    const float faces[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const auto& n : faces) {
        // u is an axis at right angles to n, and v is n × u, so that u × v points along n. For n =
        // (1, 0, 0), u is (0, 1, 0) and v is (0, 0, 1).
        const float u[3] = {n[1] != 0 || n[2] != 0 ? 1.0f : 0.0f, n[0] != 0 ? 1.0f : 0.0f, 0};
        const float v[3] = {n[1] * u[2] - n[2] * u[1], n[2] * u[0] - n[0] * u[2], n[0] * u[1] - n[1] * u[0]};
        const auto base = static_cast<unsigned>(vertices.size() / 6);
        for (int corner = 0; corner < 4; ++corner) {
            const float su = corner & 1 ? 0.5f : -0.5f, sv = corner & 2 ? 0.5f : -0.5f;
            for (int k = 0; k < 3; ++k) vertices.push_back(n[k] * 0.5f + u[k] * su + v[k] * sv);
            for (int k = 0; k < 3; ++k) vertices.push_back(n[k]);
        }
        // Both triangles run counter-clockwise seen from outside, which back-face culling needs
        // with OpenGL's default front face.
        for (unsigned i : {0u, 1u, 2u, 2u, 1u, 3u}) indices.push_back(base + i);
    }
    GLuint vertexArray = 0, vertexBuffer = 0, indexBuffer = 0, instanceBuffer = 0;
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    glGenBuffers(1, &vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 24, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<const void*>(12));
    glGenBuffers(1, &indexBuffer);
    // The vertex array records this binding, so the draws find the indices without binding them
    // again.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(unsigned)), indices.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &instanceBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    // Points the matrix columns at instance number first, 64 bytes per matrix. OpenGL 3.3 has no
    // base-instance draw, so each batch moves the pointers instead. The pointers refer to
    // whichever buffer is bound to GL_ARRAY_BUFFER, so the instance buffer must stay bound there.
    auto instanceAttributes = [](std::size_t first) {
        for (GLuint column = 0; column < 4; ++column) {
            glEnableVertexAttribArray(2 + column);
            glVertexAttribPointer(2 + column, 4, GL_FLOAT, GL_FALSE, 64, reinterpret_cast<const void*>(first * 64 + column * 16));
            glVertexAttribDivisor(2 + column, 1);
        }
    };
    instanceAttributes(0);

    // The wall: 200 × 50 cubes 2 m apart at z = 80, materials round robin.
    struct Cube {
        float x, y, z;
        int material;
    };
    std::vector<Cube> cubes;
    for (int i = 0; i < 10000; ++i)
        cubes.push_back({(static_cast<float>(i % 200) - 99.5f) * 2, (static_cast<float>(i / 200) - 24.5f) * 2, 80, i % 20});

    // Camera at the origin, 70° vertical, near 0.1, far 400; looking down +Z (or −Z turned away).
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    const float f = 1.0f / std::tan(35.0f * 3.14159265f / 180.0f), nearPlane = 0.1f, farPlane = 400;
    Mat4 projection;
    projection.at(0, 0) = f / aspect;
    projection.at(1, 1) = f;
    projection.at(2, 2) = (farPlane + nearPlane) / (nearPlane - farPlane);
    projection.at(2, 3) = 2 * farPlane * nearPlane / (nearPlane - farPlane);
    // Makes clip w equal to −z in view space, the distance ahead of the camera: a cube centre at z
    // = 80 gets w = 80 when facing the wall.
    projection.at(3, 2) = -1;
    Mat4 view = Mat4::Identity();  // a right-handed view looks down −z: flip z (and x) to look down +Z
    if (!away) {
        // Flipping both axes is a half turn about y. Flipping z alone would mirror the scene and
        // reverse the winding, so culling would drop the faces toward the camera.
        view.at(0, 0) = -1;
        view.at(2, 2) = -1;
    }
    const Mat4 viewProjection = Multiply(projection, view);
    std::array<std::array<float, 4>, 6> planes{};
    // Takes the planes from the clip rules −w ≤ x, y, z ≤ w: row 3 plus or minus row 0, 1 or 2,
    // giving left, right, bottom, top, near, far. A point is inside a plane when the result is not
    // negative.
    for (int i = 0; i < 6; ++i) {
        const int row = i / 2;
        const float sign = i % 2 ? -1.0f : 1.0f;
        std::array<float, 4> p{};
        for (int k = 0; k < 4; ++k) p[static_cast<std::size_t>(k)] = viewProjection.at(3, k) + sign * viewProjection.at(row, k);
        const float length = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        for (float& value : p) value /= length;
        planes[static_cast<std::size_t>(i)] = p;
    }
    // Uniform calls act on the current program, so this comes before them. The camera never moves,
    // so its matrix is set only once.
    glUseProgram(program);
    glUniformMatrix4fv(glGetUniformLocation(program, "viewProjection"), 1, GL_FALSE, viewProjection.m.data());
    const float light[3] = {0, std::sin(0.6f), -std::cos(0.6f)};  // toward the light: it shines to +Z and down
    glUniform3fv(glGetUniformLocation(program, "toLight"), 1, light);
    const GLint colour = glGetUniformLocation(program, "colour");
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glViewport(0, 0, width, height);
    glClearColor(0.2f, 0.25f, 0.3f, 1);

    std::array<std::vector<float>, 20> groups;
    std::vector<float> upload;
    using Clock = std::chrono::steady_clock;
    std::vector<double> frames;
    Clock::time_point previous{};
    // The extra pass only supplies a closing start time. With 60 and 600 there are 661 passes, and
    // passes 61 to 660 record 600 intervals.
    const int total = warmUp + measured + 1;
    for (int frame = 0; frame < total; ++frame) {
        const Clock::time_point start = Clock::now();
        if (frame > warmUp) frames.push_back(std::chrono::duration<double, std::milli>(start - previous).count());
        previous = start;
        if (frame == total - 1) break;
        SDL_Event event;
        while (SDL_PollEvent(&event)) {}
        // Clearing keeps each vector's capacity, so later frames refill them without allocating.
        for (auto& group : groups) group.clear();
        for (const Cube& cube : cubes) {
            bool inside = true;
            // A cube is dropped when its centre lies further outside a plane than its half-extent
            // projected on the normal. At 64x36, the half-width in view at z = 80 is about 99.6 m,
            // so columns at x = ±99 stay and those at ±101 go, leaving 5,000 cubes.
            for (const auto& p : planes)
                if (p[0] * cube.x + p[1] * cube.y + p[2] * cube.z + p[3] < -0.5f * (std::fabs(p[0]) + std::fabs(p[1]) + std::fabs(p[2]))) {
                    inside = false;
                    break;
                }
            if (inside)
                groups[static_cast<std::size_t>(cube.material)].insert(groups[static_cast<std::size_t>(cube.material)].end(),
                                                                       {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, cube.x, cube.y, cube.z, 1});
        }
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        upload.clear();
        for (const auto& group : groups) upload.insert(upload.end(), group.begin(), group.end());
        // Replaces the whole store each frame, which lets the driver supply fresh memory instead
        // of waiting for draws still using the old one. Turned away, nothing is visible and the
        // size is zero.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(upload.size() * sizeof(float)), upload.data(), GL_STREAM_DRAW);
        std::size_t first = 0;
        for (std::size_t m = 0; m < groups.size(); ++m) {
            const auto count = static_cast<GLsizei>(groups[m].size() / 16);
            if (count == 0) continue;
            // Integer division spreads the 20 materials over five reds and four greens: m = 7
            // gives (0.5, 0.33, 0.5).
            glUniform3f(colour, static_cast<float>(m % 5) / 4, static_cast<float>(m / 5) / 3, 0.5f);
            instanceAttributes(first);
            glDrawElementsInstanced(GL_TRIANGLES, 36, GL_UNSIGNED_INT, nullptr, count);
            // Must advance in the order the groups were joined. With 250 cubes per material in
            // view, the second batch starts at instance 250, byte 16,000.
            first += static_cast<std::size_t>(count);
        }
        SDL_GL_SwapWindow(window);
    }
    double sum = 0;
    for (double value : frames) sum += value;
    // The percentile below indexes by rank, so it needs sorted times: for 600 frames it reads
    // index 570.
    std::sort(frames.begin(), frames.end());
    std::printf("scenario minimal-A%s\nsize %dx%d\nframes %d\n", away ? "-away" : "", width, height, measured);
    std::printf("mean_ms %.3f\np95_ms %.3f\n", sum / static_cast<double>(frames.size()),
                frames[std::min(frames.size() - 1, frames.size() * 95 / 100)]);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
