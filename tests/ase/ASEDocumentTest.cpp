// The non-geometry blocks and the root: keyword blocks, skipping, the header,
// comments, scene, materials, maps and node transform.
#include "tests/ase/ASETestText.h"

namespace halvane::test {
namespace {

// Feeds short ASE texts to the parser and checks either the document it builds or the exact
// message it fails with. ParseASE hands back a filled TASEFile for text that has to load;
// ParseFailure hands back the message, which is empty when the text loaded. The form of
// ParseFailure that takes a file as well lets a test look at what had been stored when the failure
// came. The texts are split at white space, so spacing, quotes and the place of a brace are often
// the very thing under test.
class ASEDocument : public ASETest {};

TEST_F(ASEDocument, BlockFailuresCarryTheirMessages) {
  // Each row pairs a text with its whole message, so a reworded message breaks the row. The token
  // quoted in a message is the last one read, and is empty when the text has ended. A brace counts
  // only as a token of its own: "{1" is one token and opens no block. A value is taken without
  // looking at it, so the "}" after *SCENE_FIRSTFRAME is converted as a number. 65536 is read and
  // then refused as too large, while 99999999999 does not fit 32 bits and already fails in the
  // conversion.
  const std::pair<const char*, const char*> cases[] = {
      {"*SCENE *SCENE_FILENAME \"a\"", "Can't deal with this! (Token: \"*SCENE_FILENAME\")"},
      {"*MATERIAL_LIST", "Can't deal with this! (Token: \"\")"},
      {"*MATERIAL_LIST {1 }", "Can't deal with this! (Token: \"{1\")"},
      {"*SCENE { *SCENE_FIRSTFRAME 0", "Brackets do not match!"},
      {"*SCENE { { }", "Brackets do not match!"},
      {"}", "Brackets do not match!"},
      {"*SCENE { } }", "Brackets do not match!"},
      // The map type takes the map's own closing brace as its value; the
      // material's brace then closes the map a level too low.
      {"*MATERIAL_LIST { *MATERIAL 0 { *MAP_DIFFUSE { *MAP_TYPE } } }", "Brackets do not match!"},
      {"*COMMENT hello", "Comment not in quotes? (Last token: \"hello\")"},
      {"*COMMENT", "Comment not in quotes? (Last token: \"\")"},
      {"*COMMENT \"never closed", "Unterminated string!"},
      {"*SCENE { *SCENE_FILENAME \"a }", "Unterminated string!"},
      {"*SCENE { *SCENE_FIRSTFRAME x }", "'x' is not a valid integer value"},
      {"*SCENE { *SCENE_FIRSTFRAME }", "'}' is not a valid integer value"},
      {"*MATERIAL_LIST { *MATERIAL -1 { } }", "Negative material number! (Token: \"-1\")"},
      {"*MATERIAL_LIST { *MATERIAL 65536 { } }", "Material number too large! (Token: \"65536\")"},
      {"*MATERIAL_LIST { *MATERIAL 99999999999 { } }", "'99999999999' is not a valid integer value"},
  };
  // An EXPECT lets the remaining rows run after one fails, and the streamed text tells which row
  // it was.
  for (const auto& [text, message] : cases) EXPECT_EQ(ParseFailure(text), message) << text;
}

TEST_F(ASEDocument, HeaderCommentsAndSceneWithTheirDefaults) {
  // The text varies what should not matter: tabs or spaces, a block opened on the line of another
  // keyword, a lower-case keyword among upper-case ones. The header stands both first and last, to
  // show that a second one replaces the first instead of being refused.
  const TASEFile file = ParseASE(
      "*3DSMAX_ASCIIEXPORT\t200\n"
      "*COMMENT \"AsciiExport Version  2,00 - Tue Oct 28 19:00:30 2008\"\n"
      "*COMMENT \"one\" *SCENE {\n"
      "\t*SCENE_FILENAME \"my scene.max\"\n\t*SCENE_FIRSTFRAME 1\n\t*SCENE_LASTFRAME 100\n"
      "\t*SCENE_FRAMESPEED 30\n\t*scene_ticksperframe 160\n"
      "\t*SCENE_BACKGROUND_STATIC 0.1 0.2 0.3\n}\n"
      "*3DSMAX_ASCIIEXPORT \"201\"\n");
  ASSERT_NE(file.Header, nullptr);
  EXPECT_EQ(file.Header->Version, "\"201\"") << "the last header wins, taken as one unchanged token";
  ASSERT_EQ(file.Comments.size(), 2u);
  // The text has two spaces before 2,00 and the content has one: a run of white space inside
  // quotes comes out as a single space. Whoever compares a quoted value with the raw file text has
  // to allow for that.
  EXPECT_EQ(file.Comments[0]->Content, "AsciiExport Version 2,00 - Tue Oct 28 19:00:30 2008");
  EXPECT_EQ(file.Comments[1]->Content, "one") << "the next token belongs to the root again";
  ASSERT_NE(file.Scene, nullptr);
  const TASEScene& scene = *file.Scene;
  EXPECT_EQ(scene.FileName, "my scene.max");
  EXPECT_EQ(scene.FirstFrame, 1);
  EXPECT_EQ(scene.LastFrame, 100);
  EXPECT_EQ(scene.FrameSpeed, 30);
  EXPECT_EQ(scene.TicksPerFrame, 160);
  // Compared exactly and not within a tolerance: the conversion has to give the same float the
  // compiler gives for 0.1f.
  EXPECT_EQ(scene.BackgroundStatic.r, 0.1f);
  EXPECT_EQ(scene.BackgroundStatic.g, 0.2f);
  EXPECT_EQ(scene.BackgroundStatic.b, 0.3f);
  // The text gives three numbers; the fourth component is not read and keeps its default of 1.
  EXPECT_EQ(scene.BackgroundStatic.a, 1.0f);
  // *SCENE_AMBIENT_STATIC does not appear in the text, so this colour shows the default alone:
  // black with an alpha of 1.
  EXPECT_EQ(scene.AmbientStatic.r, 0.0f);
  EXPECT_EQ(scene.AmbientStatic.a, 1.0f);
  // A block that is missing from the text leaves a null pointer, not an empty object, so users of
  // the document have to test for it.
  EXPECT_EQ(file.MaterialList, nullptr);
}

TEST_F(ASEDocument, MaterialsAreStoredAtTheirNumbers) {
  // The numbers are chosen to disagree: the count keyword says 1 and the only material is number
  // 2. The first *MAP_DIFFUSE block differs from the second in its name and bitmap, so a mix-up of
  // the two would show. *MATERIAL_SHADING and *MAP_TYPE take bare words, the names take quoted
  // text.
  const TASEFile file = ParseASE(
      "*MATERIAL_LIST {\n"
      "\t*MATERIAL_COUNT 1\n"
      "\t*MATERIAL 2 {\n"
      "\t\t*material_name \"Stone wall\"\n"
      "\t\t*MATERIAL_CLASS \"Standard\"\n"
      "\t\t*MATERIAL_DIFFUSE 0.5 0.25 1\n"
      "\t\t*MATERIAL_SHINE 0.1\n"
      "\t\t*MATERIAL_SHADING Blinn\n"
      "\t\t*MATERIAL_XP_TYPE Filter\n"
      "\t\t*MAP_DIFFUSE {\n"
      "\t\t\t*MAP_NAME \"first\"\n\t\t\t*BITMAP \"C:\\maps\\old.jpg\"\n"
      "\t\t}\n"
      "\t\t*MAP_DIFFUSE {\n"
      "\t\t\t*MAP_NAME \"Map #1\"\n\t\t\t*MAP_CLASS \"Bitmap\"\n\t\t\t*MAP_SUBNO 1\n\t\t\t*MAP_AMOUNT 0.75\n"
      "\t\t\t*BITMAP \"C:\\My Maps\\stone.jpg\"\n\t\t\t*MAP_TYPE Screen\n"
      "\t\t\t*UVW_U_OFFSET 0.5\n\t\t\t*UVW_V_TILING 2\n\t\t\t*UVW_ANGLE -1.25\n\t\t\t*UVW_NOUSE_AMT 1\n"
      "\t\t\t*UVW_NOISE_PHASE 3\n\t\t\t*BITMAP_FILTER Pyramidal\n"
      "\t\t}\n"
      "\t\t*MAP_BUMP { *MAP_TYPE \"Spherical\" }\n"
      "\t}\n"
      "}\n");
  ASSERT_NE(file.MaterialList, nullptr);
  const TASEMaterialList& list = *file.MaterialList;
  ASSERT_EQ(list.Count(), 3) << "the length comes from the numbers, not the count keyword";
  // Number 2 makes the list 2 + 1 = 3 long, and the entries 0 and 1 that no block filled are null.
  // Code that walks the list has to expect such gaps.
  EXPECT_EQ(list.Items(0), nullptr);
  EXPECT_EQ(list.Items(1), nullptr);
  // 3 is one past the end and -1 lies before the start; both give null, so a material number taken
  // from an object can be looked up without a range check first.
  EXPECT_EQ(list.Items(3), nullptr);
  EXPECT_EQ(list.Items(-1), nullptr);
  const TASEMaterial* material = list.Items(2);
  ASSERT_NE(material, nullptr);
  EXPECT_EQ(material->Name, "Stone wall");
  EXPECT_EQ(material->MaterialClass, "Standard");
  EXPECT_EQ(material->Diffuse.r, 0.5f);
  EXPECT_EQ(material->Diffuse.g, 0.25f);
  EXPECT_EQ(material->Diffuse.b, 1.0f);
  EXPECT_EQ(material->Diffuse.a, 1.0f);
  EXPECT_EQ(material->Shine, 0.1f);
  // Neither *MATERIAL_TRANSPARENCY nor a wire size is in the text; both members start at 1, not at
  // 0.
  EXPECT_EQ(material->Transparency, 1.0f);
  EXPECT_EQ(material->WireSize, 1.0f);
  EXPECT_EQ(material->Shading, "Blinn");
  EXPECT_EQ(material->XPType, "Filter");

  const TASEMap* diffuse = material->Maps[mkDiffuse].get();
  ASSERT_NE(diffuse, nullptr);
  EXPECT_EQ(diffuse->Name, "Map #1") << "the second diffuse map replaces the first";
  EXPECT_EQ(diffuse->MapClass, "Bitmap");
  EXPECT_EQ(diffuse->SubNo, 1);
  EXPECT_EQ(diffuse->Amount, 0.75f);
  EXPECT_EQ(diffuse->Bitmap, "C:\\My Maps\\stone.jpg");
  EXPECT_EQ(diffuse->MapType, "Screen");
  EXPECT_EQ(diffuse->UOffset, 0.5f);
  EXPECT_EQ(diffuse->VTiling, 2.0f);
  EXPECT_EQ(diffuse->Angle, -1.25f);
  EXPECT_EQ(diffuse->NoiseAmount, 1.0f);
  EXPECT_EQ(diffuse->NoisePhase, 3.0f);
  EXPECT_EQ(diffuse->BitmapFilter, "Pyramidal");
  ASSERT_NE(material->Maps[mkBump], nullptr);
  EXPECT_EQ(material->Maps[mkBump]->MapType, "\"Spherical\"") << "a token keeps its quotes";
  // The kinds the text does not mention. Together with the two checks above this shows that a map
  // block fills the slot of its own kind and no other.
  for (int kind : {mkAmbient, mkSpecular, mkShine, mkShineStrength, mkSelfIllum, mkOpacity, mkFilterColor,
                   mkReflect, mkRefract})
    EXPECT_EQ(material->Maps[static_cast<size_t>(kind)], nullptr) << kind;
}

TEST_F(ASEDocument, KeywordsInsideUnknownNestedBlocksOverwriteTheirOwner) {
  // A multi-material: the sub-material's name, colour and diffuse map are
  // found inside the block the material reader does not know; the last wins.
  const TASEFile file = ParseASE(
      "*MATERIAL_LIST { *MATERIAL 0 {\n"
      "\t*MATERIAL_NAME \"Multi\"\n\t*MATERIAL_CLASS \"Multi/Sub-Object\"\n"
      "\t*MAP_DIFFUSE { *BITMAP \"own.tga\" }\n"
      "\t*NUMSUBMTLS 2\n"
      "\t*SUBMATERIAL 0 { *MATERIAL_NAME \"Sub A\" *MAP_DIFFUSE { *BITMAP \"a.tga\" } }\n"
      "\t*SUBMATERIAL 1 { *MATERIAL_NAME \"Sub B\" *MATERIAL_DIFFUSE 1 0 0 *UNKNOWN { *DEEPER { } } }\n"
      "} }\n");
  // The outer material has gone through the values in file order: its name was "Multi", then "Sub
  // A", then "Sub B", and the last one stays.
  const TASEMaterial* material = file.MaterialList->Items(0);
  ASSERT_NE(material, nullptr);
  EXPECT_EQ(material->Name, "Sub B");
  // Neither sub-material states a class, so nothing has overwritten the outer one.
  EXPECT_EQ(material->MaterialClass, "Multi/Sub-Object");
  EXPECT_EQ(material->Diffuse.r, 1.0f);
  // own.tga was replaced by the map of Sub A. Sub B has no map, and a missing keyword does not
  // clear what came before, so a.tga remains.
  EXPECT_EQ(material->Maps[mkDiffuse]->Bitmap, "a.tga");
  // The sub-materials are kept as well, each with only its own values.
  ASSERT_EQ(material->SubMaterials.size(), 2u);
  const TASEMaterial& a = *material->SubMaterials[0];
  const TASEMaterial& b = *material->SubMaterials[1];
  EXPECT_EQ(a.Name, "Sub A");
  ASSERT_NE(a.Maps[mkDiffuse], nullptr);
  EXPECT_EQ(a.Maps[mkDiffuse]->Bitmap, "a.tga");
  // Sub B sets red to 1 and the outer material receives it, but Sub A does not: values pass
  // outwards to the enclosing material, not across to a sibling.
  EXPECT_EQ(a.Diffuse.r, 0.0f);
  EXPECT_EQ(b.Name, "Sub B");
  EXPECT_EQ(b.Maps[mkDiffuse], nullptr);
  EXPECT_EQ(b.Diffuse.r, 1.0f);
  // The class of the outer material is not handed down to its sub-materials; what a block does not
  // state keeps its default.
  EXPECT_EQ(b.MaterialClass, "");
}

// A sub-material inside a sub-material gives its values to both materials
// outside it; numbers with gaps leave empty entries; a keyword not followed
// by a number and a block is passed over as before, and what follows it is
// read as it always was.
TEST_F(ASEDocument, SubMaterialsNestAndMalformedOnesAreReadAsBefore) {
  // Material 0 holds well-formed sub-materials two levels deep. Material 1 holds five malformed
  // ones: a word for the number, a negative number, one above the limit, a number with no brace
  // after it, and a keyword directly before the closing brace. That last brace must still close
  // the material, or the brackets would not match at the end.
  const TASEFile file = ParseASE(
      "*MATERIAL_LIST { *MATERIAL 0 { *MATERIAL_NAME \"Top\"\n"
      "\t*SUBMATERIAL 2 { *MATERIAL_NAME \"Mid\" *SUBMATERIAL 0 { *MATERIAL_SHINE 0.5 } }\n"
      "} *MATERIAL 1 {\n"
      "\t*SUBMATERIAL x { *MATERIAL_NAME \"X\" }\n"
      "\t*SUBMATERIAL -1 { *MATERIAL_NAME \"Negative\" }\n"
      "\t*SUBMATERIAL 65536 { *MATERIAL_NAME \"Large\" }\n"
      "\t*SUBMATERIAL 3 *MATERIAL_NAME \"Loose\"\n"
      "\t*SUBMATERIAL\n"
      "} }\n");
  const TASEMaterial& top = *file.MaterialList->Items(0);
  // "Mid" comes after "Top" in the text and overwrites it in the outer material.
  EXPECT_EQ(top.Name, "Mid");
  // The shine is written two levels down and arrives in the innermost block, in Mid and in Top.
  EXPECT_EQ(top.Shine, 0.5f);
  // Sub-material number 2 makes the list 2 + 1 = 3 long, with null entries at 0 and 1, just as in
  // the material list.
  ASSERT_EQ(top.SubMaterials.size(), 3u);
  EXPECT_EQ(top.SubMaterials[0], nullptr);
  EXPECT_EQ(top.SubMaterials[1], nullptr);
  const TASEMaterial& mid = *top.SubMaterials[2];
  EXPECT_EQ(mid.Shine, 0.5f);
  ASSERT_EQ(mid.SubMaterials.size(), 1u);
  EXPECT_EQ(mid.SubMaterials[0]->Shine, 0.5f);
  // The innermost block states only a shine, and the name of the block around it does not reach
  // inwards.
  EXPECT_EQ(mid.SubMaterials[0]->Name, "");
  const TASEMaterial& loose = *file.MaterialList->Items(1);
  // None of the five malformed forms may create an entry, not even the one whose number 3 would be
  // valid with a block behind it.
  EXPECT_TRUE(loose.SubMaterials.empty());
  // The names inside the passed-over blocks still reach the material in turn: X, Negative, Large
  // and at last Loose.
  EXPECT_EQ(loose.Name, "Loose");
}

// Material and sub-material lists grow to their numbers within a budget of their own: a small file may
// number a few of them up to the limit, but many materials each holding a sub-material at the limit (a
// kilobyte of text that asked for gigabytes) fail once the budget is spent.
TEST_F(ASEDocument, MaterialNumbersLengthenTheirListsWithinABudget) {
  // 65535 is the largest number accepted, used here for the material and for its sub-material.
  // Both lists then grow to 65536 entries, and that much still has to fit the budget.
  std::string text = "*MATERIAL_LIST { *MATERIAL 65535 { *SUBMATERIAL 65535 { } } }";
  TASEFile file;
  EXPECT_EQ(ParseFailure(text, file), "");
  EXPECT_EQ(file.MaterialList->Items(65535)->SubMaterials.size(), 65536u);
  text = "*MATERIAL_LIST {\n";
  // Each round asks for another 65536 entries, over 6.5 million in a hundred rounds, while the
  // text itself stays tiny. The material numbers are small here, so it is the sub-material lists
  // that use the budget up.
  for (int i = 0; i < 100; ++i) text += "*MATERIAL " + std::to_string(i) + " { *SUBMATERIAL 65535 { } }\n";
  EXPECT_EQ(ParseFailure(text + "}"), "Index too large for the file! (Token: \"65535\")");
}

// Sub-materials nest at most 64 levels, the material itself the first; thousands of levels ran out of stack.
TEST_F(ASEDocument, SubMaterialsNestAtMost64Deep) {
  // The material is level one, so the loops start at 1 and write levels - 1 sub-materials:
  // nested(64) holds 63 of them. As many braces are closed as were opened, which leaves the depth
  // as the only reason to fail.
  const auto nested = [](int levels) {
    std::string text = "*MATERIAL_LIST { *MATERIAL 0 { *MATERIAL_NAME \"Top\" ";
    for (int i = 1; i < levels; ++i) text += "*SUBMATERIAL 0 { ";
    for (int i = 1; i < levels; ++i) text += "} ";
    return text + "} }";
  };
  TASEFile file;
  EXPECT_EQ(ParseFailure(nested(64), file), "");
  // The 63 inner blocks are empty and hand no name outwards, so the material keeps its own.
  EXPECT_EQ(file.MaterialList->Items(0)->Name, "Top");
  EXPECT_EQ(ParseFailure(nested(65)), "Sub-materials nested too deeply! (Token: \"0\")");
  // Far beyond the limit the message is the same as one level beyond it, which shows that reading
  // stops at the limit and does not first go down the whole text.
  EXPECT_EQ(ParseFailure(nested(100000)), "Sub-materials nested too deeply! (Token: \"0\")");
}

TEST_F(ASEDocument, NodeTransformRowsLandInMatrixRows) {
  // Each keyword of the transform gets its own values, except that the position repeats row 3, as
  // both describe the translation.
  const TASEFile file = ParseASE(GeomObject("Box01", "", R"(
	*NODE_TM {
		*NODE_NAME "Box01 node"
		*INHERIT_POS 0 1 0
		*INHERIT_SCL 1 1 1
		*TM_ROW0 0.5 0.25 0.125
		*TM_ROW1 4 5 6
		*TM_ROW2 7 8 9
		*TM_ROW3 1 2 3
		*TM_POS 1 2 3
		*TM_ROTAXIS 0 0 1
		*TM_ROTANGLE 1.5708
		*TM_SCALE 2 2 2
		*TM_SCALEAXIS 1 0 0
		*TM_SCALEAXISANG 0.5
	})"));
  ASSERT_EQ(file.GeomObjectCount(), 1);
  const TASEGeomObject& object = *file.GeomObjects[0];
  EXPECT_EQ(object.Name, "Box01") << "the node name inside the transform is the transform's";
  ASSERT_NE(object.NodeTM, nullptr);
  const TASENodeTM& tm = *object.NodeTM;
  EXPECT_EQ(tm.Name, "Box01 node");
  EXPECT_EQ(tm.InheritPos.y, 1.0f);
  EXPECT_EQ(tm.InheritScl.z, 1.0f);
  // The text leaves out *INHERIT_ROT, so this is the default.
  EXPECT_EQ(tm.InheritRot.x, 0.0f);
  // The three numbers of *TM_ROWr go to the elements r, 4 + r and 8 + r of the flat array. Row 0,
  // which is 0.5 0.25 0.125, lands at 0, 4 and 8; the translation 1 2 3 of row 3 lands at 3, 7 and
  // 11. The last four elements are not in the file and stay 0 0 0 1.
  const TMatrix expected{0.5f, 4, 7, 1, 0.25f, 5, 8, 2, 0.125f, 6, 9, 3, 0, 0, 0, 1};
  EXPECT_EQ(tm.Matrix, expected);
  EXPECT_EQ(tm.Pos.z, 3.0f);
  EXPECT_EQ(tm.RotAxis.z, 1.0f);
  EXPECT_EQ(tm.RotAngle, 1.5708f);
  EXPECT_EQ(tm.Scale.x, 2.0f);
  EXPECT_EQ(tm.ScaleAxis.x, 1.0f);
  EXPECT_EQ(tm.ScaleAxisAngle, 0.5f);

  const TMatrix identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  // A transform starts as the identity, so a row that the file leaves out keeps its identity
  // values instead of zeros.
  EXPECT_EQ(TASENodeTM().Matrix, identity);
}

TEST_F(ASEDocument, RootSkipsWhatItDoesNotKnowButSeesItsKeywordsEverywhere) {
  TASEFile file;
  // An unknown block is not jumped over as a whole: its tokens are passed one by one while the
  // braces are counted, so a known keyword inside it still takes effect. The text puts a
  // *GEOMOBJECT inside a light for this, and stray words before, between and after the blocks.
  const std::string failure = ParseFailure(
      "stray words before\n"
      "*LIGHTOBJECT {\n"
      "\t*NODE_NAME \"Omni01\"\n\t*LIGHT_SETTINGS { *LIGHT_COLOR 1 1 1 }\n"
      "\t*GEOMOBJECT { *NODE_NAME \"inside a light\" }\n"
      "}\n"
      "*CAMERAOBJECT { *NODE_NAME \"Camera01\" *CAMERA_SETTINGS { *CAMERA_FOV 0.7854 } }\n"
      "*GEOMOBJECT { *NODE_NAME \"Box\" *UNKNOWN_KEY 1 2 3 *MATERIAL_REF 4 *PROP_MOTIONBLUR 0\n"
      "  *PROP_CASTSHADOW 1 *PROP_RECVSHADOW 00 }\n"
      "*3dsmax_asciiexport 200\n"
      "\n\n trailing text after the last block\n",
      file);
  EXPECT_EQ(failure, "") << "the light's closing brace returns to depth 0";
  // One object comes from inside the light and one from the root, in file order. The names of the
  // light and the camera create nothing.
  ASSERT_EQ(file.GeomObjectCount(), 2);
  EXPECT_EQ(file.GeomObjects[0]->Name, "inside a light");
  const TASEGeomObject& box = *file.GeomObjects[1];
  // The keyword the object does not know and its values 1 2 3 are passed over, and *MATERIAL_REF
  // behind them is read as usual.
  EXPECT_EQ(box.Name, "Box");
  EXPECT_EQ(box.MaterialRef, 4);
  EXPECT_FALSE(box.MotionBlur);
  EXPECT_TRUE(box.CastShadow);
  EXPECT_TRUE(box.RecvShadow) << "only a token of exactly 0 is false";
  EXPECT_EQ(box.Mesh, nullptr);
  EXPECT_EQ(box.NodeTM, nullptr);
  EXPECT_EQ(box.BoundingVolume, nullptr);
  ASSERT_NE(file.Header, nullptr);
  EXPECT_EQ(file.Header->Version, "200");
}

TEST_F(ASEDocument, FailureKeepsWhatWasReadBefore) {
  TASEFile file;
  // The failure lies four blocks deep, in the map's amount, with values already read at each level
  // above it. Those have to stay reachable from the file the caller passed in.
  EXPECT_EQ(ParseFailure("*COMMENT \"c\" *MATERIAL_LIST { *MATERIAL 1 { *MATERIAL_NAME \"m\" *MAP_DIFFUSE {\n"
                         "*BITMAP \"x.jpg\" *MAP_AMOUNT bad } } }",
                         file),
            "'bad' is not a valid floating point value");
  ASSERT_EQ(file.Comments.size(), 1u);
  ASSERT_NE(file.MaterialList, nullptr);
  // The list has grown to 1 + 1 = 2 although the block of material 1 was never finished.
  ASSERT_EQ(file.MaterialList->Count(), 2);
  const TASEMaterial* material = file.MaterialList->Items(1);
  ASSERT_NE(material, nullptr);
  EXPECT_EQ(material->Name, "m");
  // The unfinished map hangs in its slot with the bitmap that was read before the bad amount.
  ASSERT_NE(material->Maps[mkDiffuse], nullptr);
  EXPECT_EQ(material->Maps[mkDiffuse]->Bitmap, "x.jpg");
}

// A colour or a matrix row changes only once all three of its numbers have
// been read, in every block alike.
TEST_F(ASEDocument, ValueThatFailsHalfwayLeavesItsMemberAsItWas) {
  TASEFile file;
  // The first colour is complete. The second has a good first number and a bad second one, so
  // storing number by number would leave red at 0.5.
  EXPECT_EQ(ParseFailure(
                "*SCENE { *SCENE_BACKGROUND_STATIC 0.1 0.2 0.3 *SCENE_BACKGROUND_STATIC 0.5 bad 0.5 }", file),
            "'bad' is not a valid floating point value");
  ASSERT_NE(file.Scene, nullptr);
  EXPECT_FLOAT_EQ(file.Scene->BackgroundStatic.r, 0.1f);
  EXPECT_FLOAT_EQ(file.Scene->BackgroundStatic.g, 0.2f);

  TASEFile moved;
  EXPECT_EQ(ParseFailure("*GEOMOBJECT { *NODE_TM { *TM_ROW3 7 bad 9 } }", moved),
            "'bad' is not a valid floating point value");
  ASSERT_EQ(moved.GeomObjects.size(), 1u);
  ASSERT_NE(moved.GeomObjects[0]->NodeTM, nullptr);
  // Element 3 is where the first number of *TM_ROW3 belongs. It still holds the 0 of the identity,
  // not the 7 that was read before the failure.
  EXPECT_EQ(moved.GeomObjects[0]->NodeTM->Matrix[3], 0.0f) << "the translation's x is not stored alone";
}

}  // namespace
}  // namespace halvane::test
