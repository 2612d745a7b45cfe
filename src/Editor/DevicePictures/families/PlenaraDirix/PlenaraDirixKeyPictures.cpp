/*
 * Gives the name of the picture for a zone edge from a nested map, looked up first by key shape
 * and then by border kind. Code that needs all the names walks the same map through table(), while
 * find() answers for a single pair and leaves the map unchanged.
 */
#include "PlenaraDirix/PlenaraDirixKeyPictures.h"

namespace OV::PlenaraDirixKeyPictures {

const Table& table() {
    // The names are views of string literals, so they stay valid for the whole run and no caller
    // has to copy them.
    static const Table pictures = {
        {0,
         {{kLeftBorder, "WhiteLeftMost_RightBorder"},
          {kRightBorder, "WhiteLeftMost_RightBorder"},
          {kLeftRightBorder, "WhiteLeftMost_RightBorder"}}},
        {1,
         {{kLeftBorder, "WhiteWithBlackOnRight_LeftBorder"},
          {kRightBorder, "WhiteWithBlackOnRight_RightBorder"},
          {kLeftRightBorder, "WhiteWithBlackOnRight_LeftRightBorder"}}},
        {2,
         {{kLeftBorder, "WhiteWithBlackOnLeft_LeftBorder"},
          {kRightBorder, "WhiteWithBlackOnLeft_RightBorder"},
          {kLeftRightBorder, "WhiteWithBlackOnLeft_LeftRightBorder"}}},
        {3,
         {{kLeftBorder, "WhiteRightMost_LeftBorder"},
          {kRightBorder, "WhiteRightMost_LeftBorder"},
          {kLeftRightBorder, "WhiteRightMost_LeftBorder"}}},
        {4,
         {{kLeftBorder, "WhiteWithBlackBothSides_LeftBorder"},
          {kRightBorder, "WhiteWithBlackBothSides_RightBorder"},
          {kLeftRightBorder, "WhiteWithBlackBothSides_LeftRightBorder"}}},
        {5,
         {{kLeftBorder, "Black_LeftBorder"},
          {kRightBorder, "Black_RightBorder"},
          {kLeftRightBorder, "Black_LeftRightBorder"}}},
    };
    return pictures;
}

std::optional<std::string_view> find(int shape, int border) {
    const Table& pictures = table();
    const auto borders = pictures.find(shape);
    if (borders == pictures.end())
        return std::nullopt;
    // Shape 5 with border kind 3 gives "Black_LeftRightBorder"; shape 5 with kind 0 gives the
    // empty result.
    const auto picture = borders->second.find(border);
    if (picture == borders->second.end())
        return std::nullopt;
    return picture->second;
}

} // namespace OV::PlenaraDirixKeyPictures
