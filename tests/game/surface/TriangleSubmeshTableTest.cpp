/*
 * Compares the prepared triangle table with the plain scan that defines the right answer, first on
 * random meshes and then on a small one worked out by hand. Both match a triangle by its three
 * indices in order, and the lowest submesh holding them wins.
 */
#include <gtest/gtest.h>

#include <random>

#include "game/core/surface/TriangleSubmeshTable.h"

namespace {

using Tarrow::Core::Surface::TriangleSubmeshTable;

TEST(TriangleSubmeshTable, GivesTheScansAnswerForEveryTriangle) {
    // Small vertex counts force repeated triangles, rotated orders and triangles in no submesh.
    std::mt19937 random(5);
    for (int round = 0; round < 50; ++round) {
        int vertices = 3 + round % 5;
        std::uniform_int_distribution<int> vertex(0, vertices - 1), count(0, 12), submeshCount(1, 4);
        std::vector<std::vector<int>> submeshes(submeshCount(random));
        std::vector<int> full;
        for (auto& list : submeshes) {
            for (int i = count(random) * 3; i > 0; --i) list.push_back(vertex(random));
            if (random() % 4 == 0) list.push_back(vertex(random));  // a ragged tail the scan must skip
            // Only whole triangles enter the full list: of 7 indices, 7 - 7 % 3 = 6 are copied.
            full.insert(full.end(), list.begin(), list.end() - static_cast<long>(list.size() % 3));
        }
        for (int i = 0; i < 9; ++i) full.push_back(vertex(random));  // triangles that may be in no submesh
        TriangleSubmeshTable table(full, submeshes);
        ASSERT_EQ(table.triangleCount(), static_cast<int>(full.size() / 3));
        // The range runs from below zero to one past the last triangle, so invalid indices must
        // agree with the scan too.
        for (int t = -2; t <= table.triangleCount(); ++t) {
            SCOPED_TRACE(testing::Message() << "round " << round << " triangle " << t);
            EXPECT_EQ(table.SubmeshOf(t), TriangleSubmeshTable::Scan(full, submeshes, t));
        }
    }
}

TEST(TriangleSubmeshTable, SameIndicesInAnotherOrderAreAnotherTriangle) {
    // Submeshes 0 and 2 are equal, so triangle 0 must report the lower one.
    std::vector<std::vector<int>> submeshes = {{0, 1, 2}, {1, 2, 0}, {0, 1, 2}};
    std::vector<int> full = {0, 1, 2, 1, 2, 0, 2, 1, 0};
    TriangleSubmeshTable table(full, submeshes);
    EXPECT_EQ(table.SubmeshOf(0), 0);
    EXPECT_EQ(table.SubmeshOf(1), 1);
    EXPECT_EQ(table.SubmeshOf(2), 0);  // (2, 1, 0) is in no submesh
}

}  // namespace
