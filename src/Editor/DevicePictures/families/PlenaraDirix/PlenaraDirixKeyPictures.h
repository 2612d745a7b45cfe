#pragma once

// The key-zone editor's table of zone-border pictures: for each key shape the picture of a zone edge on its left
// (border kind 1), on its right (2) and on both sides (3). The leftmost and rightmost white keys have one edge that a
// zone border can fall on, so their three kinds name the same picture. The key shapes: 0 the leftmost white key,
// 1 a white key with a black key on its right, 2 one with a black key on its left, 3 the rightmost white key, 4 a
// white key between two black ones, 5 a black key.

#include <map>
#include <optional>
#include <string_view>

namespace OV::PlenaraDirixKeyPictures {

inline constexpr int kLeftBorder = 1;
inline constexpr int kRightBorder = 2;
inline constexpr int kLeftRightBorder = 3;

// Key shape -> border kind -> picture name; built on first use, constant after.
using Table = std::map<int, std::map<int, std::string_view>>;
const Table& table();

// The picture of the shape's border kind; none for a shape or a border kind the table does not have.
std::optional<std::string_view> find(int shape, int border);

} // namespace OV::PlenaraDirixKeyPictures
