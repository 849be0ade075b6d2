// The undo history's bookkeeping: what makes a step, the order of undo and
// redo, what a new edit and a new photo do to it, and its length limit.
#include "edit/EditHistory.h"

#include <gtest/gtest.h>

namespace {

// A snapshot told apart by its light (and, when given, one caption's text).
EditSnapshot snap(int light, const char* caption = nullptr, int selected = -1)
{
    EditSnapshot s;
    s.edit.light = light;
    if (caption) {
        recipe::CaptionState c;
        c.text = QString::fromLatin1(caption);
        s.captions.push_back(c);
    }
    s.selectedCaption = selected;
    return s;
}

int lightOf(const std::optional<EditSnapshot>& s)
{
    return s ? s->edit.light : -1;
}

} // namespace

TEST(EditHistory, OnlyAChangeMakesAStepAndTheSelectionAloneIsNone)
{
    EditHistory h;
    h.reset(snap(1, "a", 0));
    EXPECT_FALSE(h.record(snap(1, "a", 0)));
    EXPECT_FALSE(h.record(snap(1, "a", -1))) << "deselecting is no edit";
    EXPECT_EQ(h.current()->selectedCaption, -1) << "but the step remembers it";
    EXPECT_FALSE(h.canUndo());

    EXPECT_TRUE(h.record(snap(1, "b", -1))) << "a caption's text";
    EXPECT_TRUE(h.record(snap(2, "b", -1))) << "the light";
    EXPECT_EQ(h.size(), 3u);
    EXPECT_TRUE(h.canUndo());
    EXPECT_FALSE(h.canRedo());
}

TEST(EditHistory, UndoAndRedoWalkTheStepsInOrderAndANewEditDropsWhatWasUndone)
{
    EditHistory h;
    h.reset(snap(1));
    h.record(snap(2));
    h.record(snap(3));
    EXPECT_EQ(lightOf(h.undo()), 2);
    EXPECT_EQ(lightOf(h.undo()), 1);
    EXPECT_EQ(lightOf(h.undo()), -1) << "nothing before the base";
    EXPECT_EQ(lightOf(h.redo()), 2);

    // Recording what is shown again is no edit and keeps the redo.
    EXPECT_FALSE(h.record(snap(2)));
    EXPECT_TRUE(h.canRedo());

    EXPECT_TRUE(h.record(snap(7)));
    EXPECT_FALSE(h.canRedo()) << "step 3 is gone";
    EXPECT_EQ(lightOf(h.redo()), -1);
    EXPECT_EQ(lightOf(h.undo()), 2);
    EXPECT_EQ(lightOf(h.undo()), 1);
}

TEST(EditHistory, ResetStartsANewHistoryFromWhatIsShown)
{
    EditHistory h;
    h.reset(snap(1));
    h.record(snap(2));
    h.record(snap(3));
    h.undo();
    h.reset(snap(9));
    EXPECT_FALSE(h.canUndo());
    EXPECT_FALSE(h.canRedo());
    EXPECT_EQ(h.current()->edit.light, 9);

    // Without a base the first record becomes it.
    EditHistory fresh;
    EXPECT_FALSE(fresh.record(snap(4)));
    EXPECT_EQ(fresh.current()->edit.light, 4);
    EXPECT_FALSE(fresh.canUndo());
}

TEST(EditHistory, PastTheLimitTheOldestStepsGo)
{
    EditHistory h(3);
    h.reset(snap(0));
    for (int light = 1; light <= 5; ++light)
        h.record(snap(light));
    EXPECT_EQ(h.size(), 4u) << "three steps and the state before them";
    EXPECT_EQ(lightOf(h.undo()), 4);
    EXPECT_EQ(lightOf(h.undo()), 3);
    EXPECT_EQ(lightOf(h.undo()), 2);
    EXPECT_EQ(lightOf(h.undo()), -1);
    EXPECT_EQ(EditHistory().limit(), EditHistory::kDefaultLimit);
}

TEST(EditHistory, WhatTheScreenShowsAfterAStepReplacesItWithoutAStep)
{
    EditHistory h;
    h.reset(snap(1, "a"));
    h.record(snap(1, "b"));
    h.undo();
    // The caption came back refitted a hair smaller than recorded.
    EditSnapshot shown = snap(1, "a");
    shown.captions[0].fontSize -= 0.001;
    h.replaceCurrent(shown);
    EXPECT_FALSE(h.record(shown));
    EXPECT_TRUE(h.canRedo());
    EXPECT_EQ(h.redo()->captions[0].text, QStringLiteral("b"));
}
