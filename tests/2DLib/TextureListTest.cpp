/*
 * Runs the texture list, single packed textures and texture collections against the real graphics
 * module, on ini files and small PNGs written to a temporary folder. A list section names files
 * and texture numbers, each texture section names an image and its pieces, and the handles that
 * result are checked by asking the library for their size. The list, the ini cache and the library
 * are shared by the whole process, so the fixture resets them around each test. A test that
 * rewrites an ini file under the same name has to clear the cache before the next read.
 */
#include <gtest/gtest.h>

#include "2DLib/DisplaySetup.h"
#include "Profile.h"
#include "TextureTestEnv.h"

namespace {

class TextureListTest : public TextureTestEnv {
protected:
    void SetUp() override {
        TextureTestEnv::SetUp();
        // The two images differ in width, 8 against 16, so the width of a handle tells which file
        // it came from.
        WriteImage("img/a.png", 8, 4, 0xFFFF0000);
        WriteImage("img/b.png", 16, 4, 0xFF00FF00);
    }
    // A "TEX%d" section of one piece on the image.
    static std::string Tex(int32_t number, const char* image, const char* extra = "") {
        // The extra lines come last and so fall into this same section, after the piece line.
        return "[TEX" + std::to_string(number) + "]\nTextureFile=" + image +
               "\nCount=1\nOffsetNSize0=0 0 4 4\n" + extra + "\n";
    }
};

TEST_F(TextureListTest, ListReferencesKeepTexturesUntilTheLastUnload) {
    // Both lists name texture 11, while texture 10 belongs to list 1 alone; that difference drives
    // the counts below.
    TempDir::Write("t.ini", "[TEXLIST1]\nCount=2\nFiles=t.ini\nIDs=10 11\n"
                            "[TEXLIST2]\nCount=1\nFiles=t.ini\nIDs=11\n" +
                                Tex(10, "img/a.png") + Tex(11, "img/b.png"));
    ASSERT_TRUE(g_TextureList.Load("./t.ini", 1));
    ASSERT_TRUE(g_TextureList.Load("./t.ini", 1));
    ASSERT_TRUE(g_TextureList.Load("./t.ini", 2));
    EXPECT_EQ(g_TextureList.GetListCount(), 2);
    EXPECT_EQ(g_TextureList.GetTextureCount(), 2);
    EXPECT_EQ(g_TextureList.GetListRefCount(1), 2);
    // List 1 was loaded twice but reads its textures once; list 2 shares texture 11.
    EXPECT_EQ(g_TextureList.GetTextureRefCount(10), 1);
    EXPECT_EQ(g_TextureList.GetTextureRefCount(11), 2);
    // The handle is taken now because the number finds nothing after the last unload, yet the
    // library must still be asked about it.
    const uint32_t shared = g_TextureList.FindTexture(11)->texture;

    // The first unload only lowers the list's count from 2 to 1, so texture 10 stays. The second
    // brings it to 0, which frees texture 10 and lowers texture 11 from 2 to 1.
    EXPECT_TRUE(g_TextureList.Unload("./t.ini", 1));
    EXPECT_NE(g_TextureList.FindTexture(10), nullptr);
    EXPECT_TRUE(g_TextureList.Unload("./t.ini", 1));
    EXPECT_EQ(g_TextureList.FindTexture(10), nullptr);
    ASSERT_NE(g_TextureList.FindTexture(11), nullptr);
    EXPECT_EQ(g_TextureList.GetTextureRefCount(11), 1);
    // A further unload is refused and must not eat into the reference that list 2 still holds on
    // texture 11.
    EXPECT_FALSE(g_TextureList.Unload("./t.ini", 1));

    EXPECT_TRUE(g_TextureList.Unload("./t.ini", 2));
    EXPECT_EQ(g_TextureList.GetTextureCount(), 0);
    EXPECT_EQ(g_TextureList.GetListCount(), 0);
    // The library texture is gone with the last reference.
    EXPECT_EQ(Info(shared).width, 0);
}

TEST_F(TextureListTest, OneFileServesEveryTextureAndMissingIdsFail) {
    // One quoted file name stands for four numbers, so the name has to carry over to the numbers
    // after the first, without its quotes. List 2 announces three textures but gives one number.
    TempDir::Write("one.ini", "[TEXLIST1]\nCount=4\nFiles=\"./one.ini\"\nIDs=20 21 22 23\n" +
                                  Tex(20, "img/a.png") + Tex(21, "img/a.png") + Tex(22, "img/b.png") +
                                  Tex(23, "img/b.png") + "[TEXLIST2]\nCount=3\nFiles=./one.ini\nIDs=20\n");
    ASSERT_TRUE(g_TextureList.Load("./one.ini", 1));
    EXPECT_EQ(g_TextureList.GetTextureCount(), 4);
    // Texture 23 is the last number of the list; width 16 shows that it was read from its own
    // section, with b.png.
    EXPECT_EQ(Info(g_TextureList.FindTexture(23)->texture).width, 16);
    // Emptying the list first makes the count of 1 below the work of list 2 alone.
    g_TextureList.FreeAll();
    // Two of the three numbers are missing (-1) and do not load; the list still loads.
    ASSERT_TRUE(g_TextureList.Load("./one.ini", 2));
    EXPECT_EQ(g_TextureList.GetTextureCount(), 1);
    EXPECT_EQ(g_TextureList.FindTexture(-1), nullptr);
}

TEST_F(TextureListTest, PackedTextureSectionsAreRead) {
    // The blend word is matched by its beginning, an unknown word falls back to normal, and an
    // empty one fails the load. The flags start from 3: UseAlpha=no leaves 1, filtering adds 0x10
    // (0x13) and a colour key adds 4 (7).
    struct Case {
        const char* extra;
        bool loads;
        uint32_t blend;
        uint32_t flags; // without the blend bits
    } cases[] = {
        {"", true, kBlendNormal, 3},
        {"BlendMode=multiplyAndMore", true, kBlendMultiply, 3},
        {"BlendMode=ADD", true, kBlendAdd, 3},
        {"BlendMode=psx", true, kBlendPsx, 3},
        {"BlendMode=lighten", true, kBlendNormal, 3},
        {"BlendMode=", false, 0, 0},
        {"UseAlpha=mask", true, kBlendNormal, 0x8001},
        {"UseAlpha=no", true, kBlendNormal, 1},
        {"UseAlpha=YES\nUseFiltering=true", true, kBlendNormal, 0x13},
        {"UseColorKey=yes\nColorKey=0xff00ff", true, kBlendNormal, 7},
    };
    int32_t n = 100;
    for (const Case& c : cases) {
        TempDir::Write("p.ini", Tex(n, "img/a.png", c.extra));
        // The file is rewritten under the same path on each pass, so sections cached from the pass
        // before must go.
        g_IniCache.Clear();
        CPackedTexture t;
        EXPECT_EQ(t.Load("./p.ini", n), c.loads) << c.extra;
        if (c.loads) {
            EXPECT_EQ(t.GetBlendMode(), c.blend) << c.extra;
            // The flags word also carries the blend mode, in bits 24 to 26. The two parts are
            // masked apart, and the blend part has to equal GetBlendMode() without any shift.
            EXPECT_EQ(t.GetFlagsWord() & ~0x7000000u, c.flags) << c.extra;
            EXPECT_EQ(t.GetFlagsWord() & 0x7000000u, c.blend) << c.extra;
            EXPECT_EQ(t.textureNumber, n);
        } else {
            // After a failed load the object must look unused: no handle, no pieces and no file
            // name.
            EXPECT_EQ(t.texture, 0u);
            EXPECT_EQ(t.rectCount, 0);
            EXPECT_TRUE(t.GetIniFile().empty());
        }
        ++n;
    }
}

TEST_F(TextureListTest, BadSectionsFailAndLeaveNothing) {
    const std::string cases[] = {
        "[TEX1]\nTextureFile=img/a.png\nCount=0\n",        // no pieces, although the file exists
        "[TEX1]\nTextureFile=img/a.png\n",                 // Count missing
        "[TEX1]\nTextureFile=img/missing.png\nCount=1\n",  // no such image
        "[TEX1]\nTextureFile=\nCount=1\n",                 // empty name
        "[TEX1]\nTextureFile=img/a.png\nCount=99999999\n", // absurd count
        "[TEX1]\nTextureFile=img/a.png\nCount=-5\n",       // negative count
    };
    for (const std::string& ini : cases) {
        TempDir::Write("bad.ini", ini);
        g_IniCache.Clear();
        // A new object for each text keeps an earlier case from deciding the checks on the handle
        // and the pieces.
        CPackedTexture t;
        EXPECT_FALSE(t.Load("./bad.ini", 1)) << ini;
        EXPECT_EQ(t.texture, 0u) << ini;
        EXPECT_TRUE(t.rects.empty()) << ini;
    }
    // A negative number fails even over a good section.
    TempDir::Write("neg.ini", "[TEX-1]\nTextureFile=img/a.png\nCount=1\n");
    CPackedTexture t;
    // A number missing from a list reads as -1 too, so a section of that name must not make such
    // gaps loadable.
    EXPECT_FALSE(t.Load("./neg.ini", -1));
    // A list with an absurd count is refused and not recorded.
    TempDir::Write("l.ini", "[TEXLIST3]\nCount=2000000000\nFiles=l.ini\nIDs=1\n");
    EXPECT_FALSE(g_TextureList.Load("./l.ini", 3));
    EXPECT_EQ(g_TextureList.GetListCount(), 0);
    EXPECT_FALSE(g_TextureList.Load("./l.ini", -2));
}

TEST_F(TextureListTest, PiecesKeepThePreviousValuesWhereTheValueLacksThem) {
    TempDir::Write("r.ini", "[TEX5]\nTextureFile=img/b.png\nCount=4\nOffsetNSize0=1 2 3 4\nOffsetNSize1=5 6\n"
                            "OffsetNSize2=7\nOffsetNSize3=\n");
    CPackedTexture t;
    ASSERT_TRUE(t.Load("./r.ini", 5));
    ASSERT_EQ(t.rectCount, 4);
    // Piece 1 gives only x and y and takes 3 and 4 from piece 0. Piece 2 gives only x = 7 and
    // takes y = 6 from piece 1. The empty value of piece 3 inherits nothing and yields zeros.
    const TextureRect expected[] = {{1, 2, 3, 4}, {5, 6, 3, 4}, {7, 6, 3, 4}, {0, 0, 0, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(t.rects[i].x, expected[i].x) << i;
        EXPECT_EQ(t.rects[i].y, expected[i].y) << i;
        EXPECT_EQ(t.rects[i].width, expected[i].width) << i;
        EXPECT_EQ(t.rects[i].height, expected[i].height) << i;
    }
    // The settings setters refuse while a texture is loaded; the colour key always changes.
    EXPECT_FALSE(t.SetUseAlpha(false));
    EXPECT_TRUE(t.useAlpha);
    EXPECT_EQ(t.SetColorKey(0x123u), 0u);
    EXPECT_EQ(t.GetColorKey(), 0x123u);
    // Going from four pieces to two leaves indexes 0 and 1, so writing piece 2 is turned down with
    // -1, as is a negative count.
    EXPECT_EQ(t.SetRectCount(2), 2);
    EXPECT_EQ(t.SetRect(2, TextureRect{}), -1);
    EXPECT_EQ(t.SetRectCount(-1), -1);
    // Released textures come back with Reload.
    t.ReleaseTexture();
    EXPECT_EQ(t.texture, 0u);
    // Reload takes no arguments and works from what the object kept of its load, so ReleaseTexture
    // may give up the handle but not the settings.
    EXPECT_TRUE(t.Reload());
    EXPECT_NE(t.texture, 0u);
}

TEST_F(TextureListTest, PieceLookupsAreBounded) {
    TempDir::Write("g.ini",
                   "[TEXLIST1]\nCount=1\nFiles=g.ini\nIDs=7\n[TEX7]\nTextureFile=img/b.png\nCount=2\n"
                   "OffsetNSize0=0 0 8 4\nOffsetNSize1=8 0 8 4\n");
    ASSERT_TRUE(g_TextureList.Load("./g.ini", 1));
    uint32_t texture = 0;
    TextureRect r{};
    EXPECT_TRUE(g_TextureList.GetPiece(7, 1, &texture, &r));
    // Piece 1 starts at x = 8, the right half of the 16 pixel wide image, so this is not piece 0.
    EXPECT_EQ(r.x, 8);
    EXPECT_NE(texture, 0u);
    EXPECT_TRUE(g_TextureList.HoldsHandle(texture));
    EXPECT_FALSE(g_TextureList.HoldsHandle(texture + 1000));
    EXPECT_FALSE(g_TextureList.GetPiece(7, 2, &texture, &r));
    // The index is refused, so the null outputs must not be written through.
    EXPECT_FALSE(g_TextureList.GetPiece(7, -1, nullptr, nullptr));
    EXPECT_FALSE(g_TextureList.IsValid(8, 0));
    EXPECT_TRUE(g_TextureList.IsValid(7, 0));
    // Releasing drops the handles but keeps the entries. IsValid therefore turns false, and
    // ReloadAll can bring the piece back without loading the list again.
    g_TextureList.ReleaseAllTextures();
    EXPECT_FALSE(g_TextureList.IsValid(7, 0));
    EXPECT_TRUE(g_TextureList.ReloadAll());
    EXPECT_TRUE(g_TextureList.IsValid(7, 0));
}

TEST_F(TextureListTest, SaveWritesWhatLoadReads) {
    TempDir::Write("s.ini", Tex(9, "img/a.png", "UseColorKey=true\nColorKey=0xABCDEF"));
    CPackedTexture t;
    ASSERT_TRUE(t.Load("./s.ini", 9));
    ASSERT_TRUE(t.Save("./out.ini"));
    // The second object must read what Save put on disk, not sections held in the cache.
    g_IniCache.Clear();
    CPackedTexture u;
    ASSERT_TRUE(u.Load("./out.ini", 9));
    EXPECT_EQ(u.rectCount, 1);
    EXPECT_TRUE(u.GetUseColorKey());
    // The key is written as bare lower-case hexadecimal.
    char value[64] = "";
    // Reading the value directly shows the text itself: 0xABCDEF went in with a prefix and comes
    // out without one, a form the load above has accepted.
    GetPrivateProfileStringA("TEX9", "ColorKey", "", value, sizeof value, "./out.ini");
    EXPECT_STREQ(value, "abcdef");
    GetPrivateProfileStringA("TEX9", "TextureFile", "", value, sizeof value, "./out.ini");
    EXPECT_STREQ(value, "img/a.png");
    CPackedTexture empty;
    EXPECT_FALSE(empty.Save("./out.ini"));
}

TEST_F(TextureListTest, CollectionsHoldTheFilesOfEachMaskInNameOrder) {
    // The files are made in the order c, a, b with widths 3, 1, 2. Finding width i + 1 at index i
    // therefore proves the order by name, not by creation.
    WriteImage("col/x_c.png", 3, 1, 0xFFFFFFFF);
    WriteImage("col/x_a.png", 1, 1, 0xFFFFFFFF);
    WriteImage("col/x_b.png", 2, 1, 0xFFFFFFFF);
    WriteImage("col/y.png", 5, 1, 0xFFFFFFFF);
    // Sets follow the index of the mask: y.png is set 0 although its name sorts after the x files.
    TempDir::Write("c.ini", "[TEXCOL4]\nCount=2\nFileMask0=col/y*.png\nFileMask1=col/x_*.png\n"
                            "[TEXCOL5]\nCount=3\nFileMask0=col/nothing*.png\nFileMask1=\n");
    CTextureCollection col;
    ASSERT_TRUE(col.Load("./c.ini", 4));
    ASSERT_EQ(col.GetSetCount(), 2);
    EXPECT_EQ(col.GetSetSize(0), 1);
    ASSERT_EQ(col.GetSetSize(1), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Info(col.GetTexture(1, i)).width, i + 1) << i;
    EXPECT_EQ(col.GetTexture(1, 3), 0u);
    EXPECT_EQ(col.GetTexture(2, 0), 0u);
    EXPECT_EQ(col.GetSetSize(-1), 0);
    EXPECT_EQ(col.GetSet(2), nullptr);

    // A copy shares the textures; they are freed with the last holder.
    const uint32_t texture = col.GetTexture(0, 0);
    CTextureCollection copy;
    copy.Copy(col);
    col.Free();
    EXPECT_EQ(col.GetSetCount(), 0);
    EXPECT_EQ(Info(texture).width, 5);
    copy.Free();
    EXPECT_EQ(Info(texture).width, 0);

    // An empty mask ends the load with false; a mask without matches leaves its set empty.
    CTextureCollection partial;
    // Mask 0 matches nothing but still counts as a set, then the empty mask 1 stops the load. The
    // set made before the stop stays, so false does not mean an empty collection.
    EXPECT_FALSE(partial.Load("./c.ini", 5));
    EXPECT_EQ(partial.GetSetCount(), 1);
    EXPECT_EQ(partial.GetSetSize(0), 0);
}

TEST_F(TextureListTest, ArchiveTextureLoadsRestoreTheLibraryArchive) {
    // Setting the archive returns the one set before. Starting from 0 and getting 0 back at the
    // end shows that both loads, the failing one included, restored it.
    ryn_SetArchive(0);
    const uint32_t texture = LoadArchiveTexture("img/a.png", 3);
    ASSERT_NE(texture, 0u);
    EXPECT_EQ(Info(texture).width, 8);
    EXPECT_EQ(LoadArchiveTexture("img/none.png", 3), 0u);
    EXPECT_EQ(ryn_SetArchive(0), 0u);
    // No list holds this texture, so the test frees it itself.
    ryn_FreeMemoryTexture(texture);
}

TEST_F(TextureListTest, TheDataSetCursorListLoads) {
    ASSERT_TRUE(g_TextureList.Load("./scripts/default.ini", 15000));
    // Piece indexes count from 0, so these checks need at least five pieces in texture 15001 and
    // seven in 15002.
    EXPECT_TRUE(g_TextureList.IsValid(15001, 4));
    EXPECT_TRUE(g_TextureList.IsValid(15002, 6));
    ASSERT_TRUE(g_TextureList.Load("./scripts/default.ini", 16000));
    for (int32_t n : {16014, 16030, 16031})
        EXPECT_EQ(Info(g_TextureList.FindTexture(n)->texture).width, 48) << n;
    ASSERT_TRUE(g_DecorativeLetters.Load("./scripts/default.ini", 0));
    EXPECT_EQ(g_DecorativeLetters.GetSetSize(0), 26);
}

} // namespace
