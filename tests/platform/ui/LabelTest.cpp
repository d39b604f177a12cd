/*
 * Lays out a label with markup and checks its plain text, its link lookup by screen point and its
 * handling of a bad font size.
 */
#include <gmock/gmock.h>

#include "platform/ui/Text.h"
#include "platform/ui/UiFixture.h"
#include "support/LogCapture.h"

namespace uitest {
namespace {

TEST_F(UiTest, LabelLaysOutRichTextAndFindsTheLinkUnderAPoint) {
  auto* go = box("Label", {200, 150}, {300, 40});
  go->GetComponent<ui::Graphic>()->setEnabled(false);
  auto* text = go->AddComponent<ui::Text>();
  text->setFontSize(20);
  text->setHorizontalOverflow(render::HorizontalWrapMode::Overflow);
  text->setText("<link=shop>Shop</link> or <b>leave</b>");
  world.step();
  EXPECT_EQ(text->layout().text(), "Shop or leave");
  ASSERT_EQ(text->layout().links().size(), 1u);
  EXPECT_GT(text->preferredWidth(), 60);
  // Upper-left aligned: the link's first letters sit at the label's left edge, its top line.
  EXPECT_EQ(text->linkAt({55, 160}), "shop");
  // This point is still inside the label but to the right of the link; a NaN coordinate also finds
  // no link.
  EXPECT_EQ(text->linkAt({300, 160}), "");
  EXPECT_EQ(text->linkAt({NAN, 160}), "");

  text->setSupportRichText(false);
  // The layout is up to date without a world step, and the tags now count as ordinary text.
  EXPECT_EQ(text->layout().text(), "<link=shop>Shop</link> or <b>leave</b>");

  testsupport::LogCapture log;
  text->setFontSize(0);
  EXPECT_TRUE(log.containsError("[Text.fontSize] 0 is not a usable font size"));
  // A refused size leaves the earlier one in place.
  EXPECT_EQ(text->fontSize(), 20);
}

}  // namespace
}  // namespace uitest
