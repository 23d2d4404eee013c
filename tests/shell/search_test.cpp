// Search Again through the whole book, end to end on the headless backend:
// the order in which it visits the occurrences of a word around the book,
// which pane shows a hit and what the other pane keeps, the highlight and
// the title box, and "Not Found!" with everything left as it was.
#include <string>
#include <vector>

#include "search_fixture.h"

// Search Again from the top of a side visits every occurrence of a word in
// the book once, in order: each article's paragraphs in stored order, each
// paragraph from its end (its reading start), the following articles in a
// ring after the start, and back to the start article's first occurrence.
// With the commentary pane set to none, only main texts.
TEST_F(Reader, SearchAgainVisitsEveryOccurrenceAroundTheBook) {
  struct Row {
    const char* name;
    WORD side;
    LONG bottomSection;
  } rows[] = {{"from side 1", 1, 12}, {"from side 219 over the end", 219, 12}, {"main texts only", 1, 1}};
  // A word in main texts and commentaries, several times but not too often.
  std::string word = FindWord({1, 3, 5, 7, 9, 11}, [](const std::string& w) {
    std::vector<int> holding = ArticlesHolding(w);
    int total = Total(w);
    bool odd = std::any_of(holding.begin(), holding.end(), [](int n) { return n % 2 == 1; });
    bool even = std::any_of(holding.begin(), holding.end(), [](int n) { return n % 2 == 0; });
    return odd && even && holding.size() >= 3 && total <= 14 && holding.back() > 200;
  });
  ASSERT_FALSE(word.empty()) << "the book has no word to search for";
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    PutSetting(u"Lesson", r.side);
    PutSetting(u"BottomSection", static_cast<DWORD>(r.bottomSection));
    bool mainOnly = r.bottomSection < 10;
    size_t count = 0;
    for (int n = FIRST_ARTICLE; n <= LAST_ARTICLE; ++n)
      if (!mainOnly || n % 2 == 1 || n == r.side) count += InArticle(n, word).size();
    // Once round the book, and the first hit again.
    std::vector<Occurrence> want = Expected(r.side, 0, mainOnly, word, count + 1);
    ASSERT_EQ(want.front(), want.back());
    std::vector<Step> steps;
    steps.push_back([&] {
      SetSearchString(word);
      TestKey("F3");
    });
    ExpectEachHit(&steps, want);
    EXPECT_EQ(Run(steps), 0);
  }
}

// Nothing to find: "Not Found!" over the window or the dialog, and the
// panes, their positions and highlights, the side and the active pane as
// they were, pixel for pixel. An empty search string does nothing at all.
TEST_F(Reader, SearchThatFindsNothingLeavesEverythingAsItWas) {
  std::string nowhere = "?~~#~~";  // the '?' is a wildcard; no article holds "~~#~~" anywhere
  for (int n = FIRST_ARTICLE; n <= LAST_ARTICLE; ++n) ASSERT_TRUE(InArticle(n, "~~#~~").empty());
  // Only commentaries hold it: with the commentary pane set to none and the
  // main pane active, not one of them is searched.
  std::string inCommentary = OnlyIn(40);
  ASSERT_FALSE(inCommentary.empty());
  struct Row {
    const char* name;
    std::string pattern;
    LONG bottomSection;
    bool message;
    Step act;
  } rows[] = {
      {"Search Again", nowhere, 12, true, [] { TestCommand(IDM_SEARCH_AGAIN); }},
      {"Enter", nowhere, 12, true, [] { TestKey("RETURN"); }},
      {"only commentaries hold it", inCommentary, 1, true, [] { TestKey("F3"); }},
      {"empty, by F3", "", 12, false, [] { TestKey("F3"); }},
      {"empty, by Enter", "", 12, false, [] { TestKey("RETURN"); }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    PutSetting(u"Lesson", 7);
    PutSetting(u"BottomSection", static_cast<DWORD>(r.bottomSection));
    Screen before;
    int code = Run({
        [&] {
          // A highlight in each pane, the lower pane scrolled and active.
          MainView->hitStart = 40, MainView->hitEnd = 44;
          CommentaryView->hitStart = 30, CommentaryView->hitEnd = 33;
          MainView->topLine = 2;
          CommentaryView->topLine = 1;
          if (r.bottomSection >= 10) Activate(CommentaryView);
          RepaintPanes(MainWindow, 0x1FF);
          SetSearchString(r.pattern);
        },
        [&] {
          // The scroll bars have painted their new places by now.
          before = Screen::Now();
          r.act();
        },
        [&] {
          if (r.message) {
            ASSERT_EQ(TestMessageBoxes().size(), 1u);
            const MessageBoxRecord& box = TestMessageBoxes()[0];
            EXPECT_EQ(box.text, u"Not Found!");
            EXPECT_EQ(box.caption, u"Lumora");
            EXPECT_EQ(box.flags, static_cast<UINT>(MB_OK));
            EXPECT_EQ(box.owner, MainWindow);
            TestKey("RETURN");
          }
        },
        [&] {
          EXPECT_EQ(TestMessageBoxes().size(), r.message ? 1u : 0u);
          EXPECT_TRUE(Screen::Now() == before) << "the screen or the state changed";

        },
    });
    EXPECT_EQ(code, 0);
  }
}

// The lower pane was active when the commentary pane was set to none: the
// pass still ends after one trip, and the start commentary itself is
// searched at its end.
TEST_F(Reader, StartInACommentaryWithTheCommentaryPaneSetToNone) {
  std::string ownCommentary = OnlyIn(2), nowhere = "~~#~~";
  ASSERT_FALSE(ownCommentary.empty());
  struct Row {
    const char* name;
    std::string pattern;
    bool found;
  } rows[] = {{"nothing to find", nowhere, false}, {"only the start commentary holds it", ownCommentary, true}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    int code = Run({
        [&] {
          Activate(CommentaryView);
          TestCommand(IDM_RATIO_NONE);
        },
        [&] {
          ASSERT_EQ(BottomSection, 1);
          ASSERT_EQ(ActiveView, CommentaryView);
          SetSearchString(r.pattern);
          TestKey("F3");
        },
        [&] {
          if (r.found) {
            // The lower pane has no room on screen: only the state is shown.
            ExpectShown(InArticle(2, r.pattern).front(), false);
            return;
          }
          ASSERT_EQ(TestMessageBoxes().size(), 1u);
          EXPECT_EQ(TestMessageBoxes()[0].text, u"Not Found!");
          TestKey("RETURN");
        },
    });
    EXPECT_EQ(code, 0);
  }
}

// A hit in another side's commentary brings that side: its main text from
// the top above, the commentary with the hit below, and the lower pane
// active. A hit in the start side's own commentary changes only the lower
// pane: the upper keeps its article, its place and its highlight.
TEST_F(Reader, AHitInACommentaryAndWhatTheUpperPaneKeeps) {
  std::string elsewhere = OnlyIn(40), ownSide = OnlyIn(2), inMain = OnlyIn(1);
  ASSERT_FALSE(elsewhere.empty());
  ASSERT_FALSE(ownSide.empty());
  ASSERT_FALSE(inMain.empty());
  struct Row {
    std::string pattern;
    int article;
    bool upperKept;
  } rows[] = {{elsewhere, 40, false}, {ownSide, 2, true}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.article);
    Screen before;
    uint64_t upper = 0;
    int code = Run({
        [&] {
          // First a hit in the main text, then its pane repainted clean.
          SetSearchString(inMain);
          TestKey("F3");
        },
        [&] {
          ExpectShown(InArticle(1, inMain).front());
          RepaintPanes(MainWindow, 0x1FF);
          before = Screen::Now();
          upper = Digest(ViewRect(MainView));
          SetSearchString(r.pattern);
          TestKey("F3");
        },
        [&] {
          ExpectShown(InArticle(r.article, r.pattern).front());
          if (r.upperKept) {
            EXPECT_EQ(MainView->text, before.mainText);
            EXPECT_EQ(MainView->topLine, before.mainTop);
            EXPECT_EQ(MainView->hitStart, before.mainHit[0]);
            EXPECT_EQ(MainView->hitEnd, before.mainHit[1]);
            EXPECT_EQ(Digest(ViewRect(MainView)), upper);
          } else {
            EXPECT_TRUE(Shows(MainView, r.article - 1));
            EXPECT_EQ(MainView->topLine, 0);
            EXPECT_EQ(MainView->hitStart, 0);
            EXPECT_EQ(MainView->hitEnd, 0);
          }
        },
    });
    EXPECT_EQ(code, 0);
  }
}

// The only occurrence in the book, already highlighted: the pass goes round
// the book and shows it again, with no message.
TEST_F(Reader, TheOnlyOccurrenceIsShownAgain) {
  std::string once = FindWord({9}, [](const std::string& w) { return Total(w) == 1; });
  ASSERT_FALSE(once.empty());
  Occurrence only = InArticle(9, once).front();
  int code = Run({
      [&] {
        SetSearchString(once);
        TestKey("F3");
      },
      [&] {
        ExpectShown(only);
        SaveForDocs("search-hit.png");
        TestKey("F3");
      },
      [&] { ExpectShown(only); },
  });
  EXPECT_EQ(code, 0);
}

// From the last page of an article, with no hit yet, the search starts at
// the top line; and a hit that begins its paragraph's text is left behind
// for the next paragraph, not searched again from the paragraph's end.
TEST_F(Reader, SearchFromTheLastPageGoesOnPastEveryParagraph) {
  // An article whose last paragraph begins (in stored order) with a word
  // that lies below the top line of its last page and that another
  // article holds too.
  struct Choice {
    int article = 0;
    std::string word;
    unsigned from = 0;
  } choice;
  int code = Run({[&] {
    for (int n = 1; n <= LAST_ARTICLE && choice.article == 0; n += 2) {
      if (GoToArticle(MainWindow, static_cast<DWORD>(n)) != 0 || MainView->maxTopLine == 0) continue;
      const std::vector<BYTE>& a = Book()[n];
      unsigned at = 0, lastText = 0;
      ParagraphRecord r;
      while (NextParagraph(a.data(), static_cast<unsigned>(a.size()), &at, &r))
        if (r.textLength != 0) lastText = r.textOffset;
      std::string word;
      for (unsigned k = lastText; k < a.size() && a[k] > ' '; ++k) word.push_back(static_cast<char>(a[k]));
      if (word.size() < 2 || !BorderFree(word) || ArticlesHolding(word).size() < 2) continue;
      if (DisplayLineOf(MainView, static_cast<int>(lastText)) <= MainView->maxTopLine) continue;
      // The top line at the last page: the search starts at its last byte.
      const LineRecord* top = RecordAtLine(MainView, MainView->maxTopLine);
      choice = {n, word, top->offset + top->length - 1u};
    }
  }});
  EXPECT_EQ(code, 0);
  ASSERT_NE(choice.article, 0) << "no article fits";
  SCOPED_TRACE(testing::Message() << "article " << choice.article);

  std::vector<Occurrence> own = InArticle(choice.article, choice.word, choice.from);
  ASSERT_FALSE(own.empty());
  // The occurrences from the last page on, then two more: past the article.
  std::vector<Occurrence> want = Expected(choice.article, choice.from, false, choice.word, own.size() + 2);
  PutSetting(u"Lesson", static_cast<DWORD>(choice.article));
  std::vector<Step> steps;
  steps.push_back([&] {
    TestKey("VK_END");
    SetSearchString(choice.word);
  });
  steps.push_back([&] {
    ASSERT_EQ(MainView->topLine, MainView->maxTopLine);
    TestKey("F3");
  });
  ExpectEachHit(&steps, want);
  EXPECT_EQ(Run(steps), 0);
}

// Scrolled past the last line (End from a lower page), with no hit yet: the
// top of the pane is the end record, and the search takes the article again
// from its beginning before any other.
TEST_F(Reader, SearchFromPastTheLastLineTakesTheArticleFromItsStart) {
  int article = 0;
  std::string word;
  int code = Run({[&] {
    for (int n = 1; n <= LAST_ARTICLE && article == 0; n += 2) {
      // Long enough that a page down and End pass its last line.
      if (GoToArticle(MainWindow, static_cast<DWORD>(n)) != 0 || MainView->maxTopLine < DisplayLines(MainView) / 2)
        continue;
      word = FindWord({n}, [](const std::string& w) { return ArticlesHolding(w).size() >= 2; });
      if (!word.empty()) article = n;
    }
  }});
  EXPECT_EQ(code, 0);
  ASSERT_NE(article, 0) << "no article fits";
  SCOPED_TRACE(testing::Message() << "article " << article << ", word " << word);

  PutSetting(u"Lesson", static_cast<DWORD>(article));
  std::vector<Step> steps;
  steps.push_back([&] {
    for (int k = DisplayLines(MainView) - MainView->maxTopLine; k > 0; --k) TestKey("VK_DOWN");
    TestKey("VK_END");
    SetSearchString(word);
  });
  steps.push_back([&] {
    ASSERT_EQ(RecordAtLine(MainView, MainView->topLine)->flags, 0) << "the pane is not past its last line";
    ASSERT_EQ(MainView->hitEnd, 0);
    TestKey("F3");
  });
  ExpectEachHit(&steps, Expected(article, 0, false, word, 2));
  EXPECT_EQ(Run(steps), 0);
}

// When two occurrences share the top line, the one shown before loses its
// highlight: the line looks as a fresh painting of the new hit alone.
TEST_F(Reader, OnlyTheHitShownIsHighlighted) {
  uint64_t shown = 0;
  int code = Run({[&] {
    // A letter twice on the first line of article 1.
    const LineRecord& first = MainView->lines[0];
    const BYTE* text = MainView->text;
    std::string letter;
    for (int k = first.offset; k < first.offset + first.length && letter.empty(); ++k) {
      int seen = 0;
      for (int j = first.offset; j < first.offset + first.length; ++j) seen += text[j] == text[k];
      if (text[k] > ' ' && seen >= 2) letter = std::string(1, static_cast<char>(text[k]));
    }
    ASSERT_FALSE(letter.empty());
    SetSearchString(letter);
    TestKey("F3");
  }, [&] {
    ASSERT_EQ(DisplayLineOf(MainView, MainView->hitStart), 0);
    TestKey("F3");
  }, [&] {
    ASSERT_EQ(DisplayLineOf(MainView, MainView->hitStart), 0) << "the second occurrence";
    ASSERT_EQ(MainView->topLine, 0);
    RECT band = LineBand(MainView, 0);
    shown = Digest(band);
    EXPECT_GT(CountColour(band, kYellow), 0);
    RepaintPanes(MainWindow, 0x1FF);
    EXPECT_EQ(Digest(band), shown);
  }});
  EXPECT_EQ(code, 0);
}
