// Whether two black-and-white printouts show the same marks, allowing what
// two rasterisers of one page differ by: an edge a dot further in or out.
// Every black dot of each has a black dot of the other within `reach` dots
// (one dot of the resolution the page was drawn at), and the printouts are as
// wide and, give or take that reach, as long.
//
//   EXPECT_EQ(inkDifference(readEscPos(sent).stackedImages(), readEscPos(expected).stackedImages()), "");
#pragma once

#include <QImage>
#include <QString>

namespace morvado::testing {

// Empty when alike; else where they first differ.
QString inkDifference(const QImage& printed, const QImage& expected, int reach = 1);

}  // namespace morvado::testing
