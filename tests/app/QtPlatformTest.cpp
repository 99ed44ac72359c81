// The conversions at the window's edge: the dialog's filter and the message boxes' texts.
#include <gtest/gtest.h>

#include "QtPlatform.h"
#include "text/CodePage.h"

namespace tamrel::gui {
namespace {

TEST(QtPlatform, FiltersBecomeQtChoices) {
  struct Case {
    const char* name;
    const char* filter;  // UTF-8
    const char* qt;
  };
  const Case cases[] = {
      {"project dialog", "Проект *.APR|*.apr|All Files*.*|*.*", "Проект *.APR (*.apr);;All Files*.* (*.*)"},
      {"export dialog", "Text(*.txt)|*.txt", "Text(*.txt) (*.txt)"},
      {"several patterns", "Data|*.shp;*.dbf", "Data (*.shp *.dbf)"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(qtFilter(cp1251::ru(c.filter)).toStdString(), c.qt);
  }
}

TEST(QtPlatform, MessageBreaksBecomeLineBreaksAndTextIsDecoded) {
  EXPECT_EQ(messageText(cp1251::ru("Файл\n\rc:/a.apr\n\rне найден")).toStdString(), "Файл\nc:/a.apr\nне найден");
  EXPECT_EQ(messageText(cp1251::ru("Tamrel v1.1\r\n\r\n2026")).toStdString(), "Tamrel v1.1\n\n2026");
  EXPECT_EQ(decoded(cp1251::ru("города.dbf")).toStdString(), "города.dbf");
  EXPECT_FALSE(encoded(QString::fromUtf8("日本")).has_value());
  EXPECT_EQ(encoded(QString::fromUtf8("ёлка")), cp1251::ru("ёлка"));
}

}  // namespace
}  // namespace tamrel::gui
