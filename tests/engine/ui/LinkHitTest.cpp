#include <gtest/gtest.h>

#include "UiTestSupport.hpp"

using namespace Engine;
using UiTest::UiWorld;

namespace {

// A rich label at (100, 100) of the canvas, 200 x 100 units, font size 20: with the fixed rule ten
// units a character and lines 24 high, from the top.
RichText& Label(UiWorld& w, const std::string& text, glm::vec2 size = {200, 100}) {
    auto& t = w.Element("Policy", {100, 100}, size).AddComponent<RichText>();
    t.SetFontSize(20.0f);
    t.SetText(text);
    return t;
}

TEST(LinkHitTest, TheLinkUnderThePointTable) {
    struct Case {
        glm::vec2 at;  // canvas units
        const char* link;
    };
    // A line holds 20 characters: "Please read the" on the first (y 176 to 200), and "privacy policy
    // today" wrapped onto the second (y 152 to 176).
    const Case cases[] = {
        {{180, 190}, "r"},       // on "read"
        {{160, 190}, ""},        // on "Please"
        {{105, 160}, "policy"},  // on "privacy", first on the wrapped line
        {{235, 160}, "policy"},  // on the last "y" of "policy"
        {{245, 160}, ""},        // on " today"
        {{105, 130}, ""},        // below the text
        {{350, 190}, ""},        // beside the label
    };
    for (const float scale : {1.0f, 0.5f}) {
        UiWorld w({static_cast<int>(1000 * scale), static_cast<int>(1000 * scale)});
        RichText& label = Label(w, "Please <link=r>read</link> the <link=policy>privacy policy</link> today");
        for (const Case& c : cases)
            EXPECT_EQ(label.FindLinkAt(c.at * scale), c.link)
                << c.at.x << "," << c.at.y << " at scale " << scale;
    }
}

TEST(LinkHitTest, TheLinkFollowsTheLayoutOfThePluggedMeasurer) {
    UiWorld w;
    RichText& label = Label(w, "Read <link=url><#0099ff>policy</color></link> now", {400, 100});
    EXPECT_EQ(label.FindLinkAt({160, 190}), "url");
    EXPECT_EQ(label.FindLinkAt({300, 190}), "");
    // Characters twice as wide: "Read " now takes 100 units and the link starts where it ended.
    w.Ui().SetTextMeasurer(std::make_shared<MonospaceTextMeasurer>(1.0f, 1.2f));
    EXPECT_EQ(label.FindLinkAt({160, 190}), "");
    EXPECT_EQ(label.FindLinkAt({300, 190}), "url");
    EXPECT_EQ(label.GetParsedText(), "Read policy now");
}

TEST(LinkHitTest, TheLayoutFollowsTextAndRectangleChanges) {
    UiWorld w;
    RichText& label = Label(w, "<link=a>aaaa</link>");
    EXPECT_EQ(label.FindLinkAt({130, 190}), "a");
    label.SetText("bb<link=b>bb</link>");
    EXPECT_EQ(label.FindLinkAt({130, 190}), "b");
    EXPECT_EQ(label.FindLinkAt({110, 190}), "");
    label.GetGameObject().GetComponent<RectTransform>()->SetAnchoredPosition({200, 100});
    EXPECT_EQ(label.FindLinkAt({230, 190}), "b");
}

// The game's link opener is this kind of click handler on the label.
class LinkProbe : public Component, public PointerClickHandler {
public:
    std::vector<std::string> opened;
    void OnPointerClick(const PointerEventData& data) override {
        const std::string link = GetComponent<RichText>()->FindLinkAt(data.position);
        if (!link.empty())
            opened.push_back(link);
    }
};

TEST(LinkHitTest, AClickOnTheLabelReachesItsHandler) {
    UiWorld w;
    RichText& label = Label(w, "T <link=https://example.com/privacy><#0099ff>P</color></link>");
    auto& probe = label.GetGameObject().AddComponent<LinkProbe>();
    w.Tap({125, 190});
    w.Tap({105, 190});
    EXPECT_EQ(probe.opened, (std::vector<std::string>{"https://example.com/privacy"}));
}

}  // namespace
