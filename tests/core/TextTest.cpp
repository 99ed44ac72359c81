#include <gtest/gtest.h>

#include "text/PathText.h"

namespace tamrel {
TEST(StrTran, Placeholder) { EXPECT_EQ(StrTran("\\", "c:\\data\\roads.shp", "/"), "c:/data/roads.shp"); }
}  // namespace tamrel
