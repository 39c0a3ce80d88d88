// The geometry blocks: strict lists, face lines, normals, meshes, objects and
// groups, with the index checks that keep a file from writing below a list
// or allocating gigabytes.
#include "tests/ase/ASETestText.h"

namespace halvane::test {
namespace {

// Parses geometry blocks, mostly as the mesh body that GeomObject wraps in an object, and looks at
// the lists that result. An entry's own index decides where it is stored and how long its list
// becomes; the stated counts are merely kept as values. The failure tests pin down what follows
// from that: limits on the index, strict lists that refuse foreign tokens, and a half-read object
// that stays in the file. OnlyMesh is the usual way from a parsed file to its one mesh.
class ASEGeometry : public ASETest {};

// Returns a reference into the file, so the caller keeps the file in a variable for as long as the
// mesh is used. at(0) throws when there is no object at all.
const TASEMesh& OnlyMesh(const TASEFile& file) {
  EXPECT_EQ(file.GeomObjectCount(), 1);
  EXPECT_NE(file.GeomObjects.at(0)->Mesh, nullptr);
  return *file.GeomObjects.at(0)->Mesh;
}

TEST_F(ASEGeometry, ExportedMeshWithEveryList) {
  const TASEFile file = ParseASE(GeomObject("Plane01", R"(
		*TIMEVALUE 0
		*MESH_NUMVERTEX 4
		*MESH_NUMFACES 2
		*MESH_VERTEX_LIST {
			*MESH_VERTEX    0	-1.0000	-1.0000	0.0000
			*MESH_VERTEX    1	1.0000	-1.0000	0.0000
			*MESH_VERTEX    2	-1.0000	1.0000	0.0000
			*MESH_VERTEX    3	1.0000	1.0000	0.5000
		}
		*MESH_FACE_LIST {
			*MESH_FACE    0:    A:    0 B:    2 C:    3 AB:    1 BC:    1 CA:    0	 *MESH_SMOOTHING 1 	*MESH_MTLID 2
			*MESH_FACE    1:    A:    3 B:    1 C:    0 AB:    1 BC:    1 CA:    0	 *MESH_SMOOTHING 	*MESH_MTLID 1
		}
		*MESH_NUMTVERTEX 3
		*MESH_TVERTLIST {
			*MESH_TVERT 0	0.2500	0.7500	0.0000
			*MESH_TVERT 1	1.0000	0.0000	0.0000
			*MESH_TVERT 2	0.0000	1.0000	0.5000
		}
		*MESH_NUMTVFACES 2
		*MESH_TFACELIST {
			*MESH_TFACE 0	0	1	2
			*MESH_TFACE 1	2	1	0
		}
		*MESH_NUMCVERTEX 1
		*MESH_CVERTLIST {
			*MESH_VERTCOL 0	1.0000	0.5000	0.2500
		}
		*MESH_NUMCVFACES 1
		*MESH_CFACELIST {
			*MESH_CFACE 1	0	0	0
		}
		*MESH_NORMALS {
			*MESH_FACENORMAL 0	0.0000	0.0000	1.0000
				*MESH_VERTEXNORMAL 0	0.0000	0.0000	1.0000
				*MESH_VERTEXNORMAL 2	0.0000	1.0000	0.0000
				*MESH_VERTEXNORMAL 3	1.0000	0.0000	0.0000
			*MESH_FACENORMAL 1	0.0000	0.0000	-1.0000
				*MESH_VERTEXNORMAL 3	0.0000	0.0000	-1.0000
				*MESH_VERTEXNORMAL 1	0.0000	0.0000	-1.0000
				*MESH_VERTEXNORMAL 0	0.0000	0.0000	-1.0000
		})",
                                            "\t*WIREFRAME_COLOR 0.5\t0.25\t1.0"));
  const TASEMesh& mesh = OnlyMesh(file);
  // The object's colour is optional, so a file without the keyword can be told from one that
  // states black.
  ASSERT_TRUE(file.GeomObjects[0]->WireframeColor.has_value());
  EXPECT_EQ(file.GeomObjects[0]->WireframeColor->g, 0.25f);
  EXPECT_EQ(file.GeomObjects[0]->WireframeColor->b, 1.0f);
  EXPECT_EQ(file.GeomObjects[0]->WireframeColor->a, 1.0f);
  EXPECT_EQ(mesh.NumVertex, 4);
  EXPECT_EQ(mesh.NumFaces, 2);
  EXPECT_EQ(mesh.NumTVertex, 3);
  EXPECT_EQ(mesh.NumCVertex, 1);
  ASSERT_NE(mesh.VertexList, nullptr);
  ASSERT_EQ(mesh.VertexList->Count(), 4);
  EXPECT_EQ(mesh.VertexList->Items(3).x, 1.0f);
  EXPECT_EQ(mesh.VertexList->Items(3).z, 0.5f);
  EXPECT_EQ(mesh.VertexList->Items(0).y, -1.0f);

  ASSERT_NE(mesh.FaceList, nullptr);
  ASSERT_EQ(mesh.FaceList->Count(), 2);
  // Taken from the line "A: 0 B: 2 C: 3 AB: 1 BC: 1 CA: 0": the labels are passed over and each
  // edge number becomes a flag.
  const TASEFace face = mesh.FaceList->Items(0);
  EXPECT_EQ(face.A, 0);
  EXPECT_EQ(face.B, 2);
  EXPECT_EQ(face.C, 3);
  EXPECT_TRUE(face.EdgeAB);
  EXPECT_TRUE(face.EdgeBC);
  EXPECT_FALSE(face.EdgeCA);
  EXPECT_EQ(face.Smoothing, 0) << "the exported smoothing keyword is taken as the face's last token";
  EXPECT_EQ(face.MaterialID, 2);
  // The second face has nothing after *MESH_SMOOTHING. The keyword itself has been used up as the
  // last token of the face, so no value is missed and *MESH_MTLID is read next.
  EXPECT_EQ(mesh.FaceList->Items(1).MaterialID, 1) << "an empty smoothing value does no harm";

  ASSERT_NE(mesh.TVertexList, nullptr);
  ASSERT_EQ(mesh.TVertexList->Count(), 3);
  EXPECT_EQ(mesh.TVertexList->Items(0).x, 0.25f);
  EXPECT_EQ(mesh.TVertexList->Items(0).y, 0.75f);
  EXPECT_EQ(mesh.TVertexList->Items(2).z, 0.5f);
  ASSERT_NE(mesh.TFaceList, nullptr);
  ASSERT_EQ(mesh.TFaceList->Count(), 2);
  EXPECT_EQ(mesh.TFaceList->Items(1).A, 2);
  EXPECT_EQ(mesh.TFaceList->Items(1).C, 0);
  ASSERT_NE(mesh.CVertexList, nullptr);
  EXPECT_EQ(mesh.CVertexList->Items(0).y, 0.5f);
  ASSERT_NE(mesh.CFaceList, nullptr);
  // The file states one colour face but gives it the index 1, so the list becomes two long and
  // entry 0 is filled in.
  EXPECT_EQ(mesh.CFaceList->Count(), 2) << "the index alone sizes the list";

  ASSERT_NE(mesh.Normals, nullptr);
  ASSERT_EQ(mesh.Normals->FaceNormalCount(), 2);
  EXPECT_EQ(mesh.Normals->FaceNormalItems(1).z, -1.0f);
  // Vertex normals are stored by vertex number and not by face corner. The six lines name the
  // vertices 0 to 3, which gives four entries.
  ASSERT_EQ(mesh.Normals->VertexNormalCount(), 4);
  EXPECT_EQ(mesh.Normals->VertexNormalItems(3).z, -1.0f) << "the last normal written for a vertex wins";
  // Vertex 2 occurs only under the first face, so its normal is not replaced by the second.
  EXPECT_EQ(mesh.Normals->VertexNormalItems(2).y, 1.0f);
}

TEST_F(ASEGeometry, FaceLineVariants) {
  struct TCase {
    const char* line;
    int index;
    TASEFace face;
  };
  // Each row holds a line, the index where the face must land and the expected face: corners,
  // three edges, smoothing group, material. The last character of the number token is dropped,
  // whatever it is, so "0:" gives 0, "3;" gives 3 and "12" gives 1.
  const TCase cases[] = {
      // The material keyword directly after the CA value is lost in the last-token step.
      {"*MESH_FACE 0: A: 1 B: 2 C: 3 AB: 0 BC: 0 CA: 1 *MESH_MTLID 4",
       0,
       {1, 2, 3, false, false, true, 0, 0}},
      // A label without a colon loses its last digit.
      {"*MESH_FACE 12 A: 1 B: 2 C: 3 AB: 1 BC: 1 CA: 1 *MESH_SMOOTHING 1 *MESH_MTLID 5",
       1,
       {1, 2, 3, true, true, true, 0, 5}},
      // Only "0" hides an edge; the labels are not checked.
      {"*MESH_FACE 3; x 7 y 8 z 9 p 00 q -0 r 0 *MESH_SMOOTHING 1,2,3 *MESH_MTLID 1",
       3,
       {7, 8, 9, true, true, false, 0, 1}},
      // A smoothing keyword of its own after the face does set the group.
      {"*MESH_FACE 0: A: 0 B: 0 C: 0 AB: 1 BC: 1 CA: 1 *MESH_SMOOTHING 2 *MESH_SMOOTHING 6 *MESH_MTLID 3",
       0,
       {0, 0, 0, true, true, true, 6, 3}},
      // Negative corner indices are the mesh's to check.
      {"*MESH_FACE 0: A: -1 B: 0 C: 0 AB: 1 BC: 1 CA: 1 *MESH_SMOOTHING 0 *MESH_MTLID -2",
       0,
       {-1, 0, 0, true, true, true, 0, -2}},
  };
  for (const TCase& c : cases) {
    const TASEFile file = ParseASE(GeomObject("F", std::string("*MESH_FACE_LIST {\n") + c.line + "\n}"));
    const TASEMeshFaceList& list = *OnlyMesh(file).FaceList;
    // The list reaches exactly to the face's index, so this also checks how the number was read:
    // "12" without its colon gives a length of 2.
    ASSERT_EQ(list.Count(), c.index + 1) << c.line;
    const TASEFace face = list.Items(c.index);
    EXPECT_EQ(face.A, c.face.A) << c.line;
    EXPECT_EQ(face.B, c.face.B) << c.line;
    EXPECT_EQ(face.C, c.face.C) << c.line;
    EXPECT_EQ(face.EdgeAB, c.face.EdgeAB) << c.line;
    EXPECT_EQ(face.EdgeBC, c.face.EdgeBC) << c.line;
    EXPECT_EQ(face.EdgeCA, c.face.EdgeCA) << c.line;
    EXPECT_EQ(face.Smoothing, c.face.Smoothing) << c.line;
    EXPECT_EQ(face.MaterialID, c.face.MaterialID) << c.line;
  }
}

TEST_F(ASEGeometry, ListsGrowToTheirLargestIndexAndLaterEntriesOverwrite) {
  // The largest index comes first, so the entry for 0 has to go into a list that is already long
  // enough, and index 5 is written twice. The stated count of 2 is too small on purpose.
  const TASEFile file = ParseASE(GeomObject("V", R"(
		*MESH_NUMVERTEX 2
		*MESH_VERTEX_LIST {
			*MESH_VERTEX 5 5 5 5
			*mesh_vertex 0 1 2 3
			*MESH_VERTEX 5 6 7 8
		})"));
  const TASEMeshVertexList& list = *OnlyMesh(file).VertexList;
  ASSERT_EQ(list.Count(), 6) << "the stated count sizes nothing";
  // The entries 1 to 4 were never written and must be zero, not whatever the memory held.
  for (int i = 1; i <= 4; ++i) {
    EXPECT_EQ(list.Items(i).x, 0.0f);
    EXPECT_EQ(list.Items(i).z, 0.0f);
  }
  EXPECT_EQ(list.Items(0).y, 2.0f);
  // The second entry for index 5 has replaced all of 5 5 5 with 6 7 8.
  EXPECT_EQ(list.Items(5).x, 6.0f);
  EXPECT_EQ(list.Items(5).z, 8.0f);
}

TEST_F(ASEGeometry, ListFailures) {
  // A list accepts its own keyword or the closing brace, and the message names the list. A missing
  // number takes the brace as its value, and so does a face without a token after CA, which then
  // leaves the brackets open; the other face rows end in x for that reason. A lone ":" is empty
  // once its last character is dropped. Index 16777216, which is 2 to the power of 24, is refused
  // before the list grows, and the message shows the token as written, "-1:" with its colon.
  const std::pair<const char*, const char*> cases[] = {
      {"*MESH_VERTEX_LIST { *MESH_VERTEX 0 1 2 3 *MESH_TVERT 1 0 0 0 }",
       "Invalid token in vertex list! (\"*MESH_TVERT\")"},
      {"*MESH_TVERTLIST { 0 0 0 0 }", "Invalid token in tvertex list! (\"0\")"},
      {"*MESH_TFACELIST { *MESH_TFACE 0 1 2 3 { } }", "Invalid token in tface list! (\"{\")"},
      {"*MESH_CFACELIST { *MESH_FACE 0 1 2 3 }", "Invalid token in cface list! (\"*MESH_FACE\")"},
      {"*MESH_CFACELIST { *MESH_CFACE 0 1 2 }", "'}' is not a valid integer value"},
      {"*MESH_VERTEX_LIST { *MESH_VERTEX 0 1 2 }", "'}' is not a valid floating point value"},
      {"*MESH_FACE_LIST { *MESH_SMOOTHING 1 *MESH_FACE 0: A: 0 B: 0 C: 0 AB: 1 BC: 1 CA: 1 x }",
       "Misplaced *MESH_SMOOTHING tag?"},
      {"*MESH_FACE_LIST { *MESH_MTLID 1 }", "Misplaced *MESH_MTLID tag?"},
      {"*MESH_FACE_LIST { *MESH_FACE 0: A: 0 B: 0 C: 0 AB: 1 BC: 1 CA: 1 }", "Brackets do not match!"},
      {"*MESH_FACE_LIST { *MESH_FACE : A: 0 B: 0 C: 0 AB: 1 BC: 1 CA: 1 x }",
       "'' is not a valid integer value"},
      {"*MESH_VERTEX_LIST { *MESH_VERTEX -1 0 0 0 }", "Negative index! (Token: \"-1\")"},
      {"*MESH_TVERTLIST { *MESH_TVERT 16777216 0 0 0 }", "Index too large! (Token: \"16777216\")"},
      {"*MESH_CVERTLIST { *MESH_VERTCOL 2147483647 0 0 0 }", "Index too large! (Token: \"2147483647\")"},
      {"*MESH_TFACELIST { *MESH_TFACE -5 0 0 0 }", "Negative index! (Token: \"-5\")"},
      {"*MESH_CFACELIST { *MESH_CFACE 99999999 0 0 0 }", "Index too large! (Token: \"99999999\")"},
      {"*MESH_FACE_LIST { *MESH_FACE -1: A: 0 B: 0 C: 0 AB: 1 BC: 1 CA: 1 x }",
       "Negative index! (Token: \"-1:\")"},
      {"*MESH_FACE_LIST { *MESH_FACE 20000000: A: 0 B: 0 C: 0 AB: 1 BC: 1 CA: 1 x }",
       "Index too large! (Token: \"20000000:\")"},
      {"*MESH_NORMALS { *MESH_FACENORMAL -1 0 0 1 }", "Negative index! (Token: \"-1\")"},
      {"*MESH_NORMALS { *MESH_VERTEXNORMAL 16777216 0 0 1 }", "Index too large! (Token: \"16777216\")"},
  };
  for (const auto& [body, message] : cases) EXPECT_EQ(ParseFailure(GeomObject("L", body)), message) << body;
  // Written out in full, since the text has to stop inside the list with no closing braces after
  // it. The end of the text arrives as an empty token, which the list refuses like any other
  // foreign one; otherwise the loop would not end.
  EXPECT_EQ(ParseFailure("*GEOMOBJECT { *MESH { *MESH_CVERTLIST { *MESH_VERTCOL 0 1 1 1"),
            "Invalid token in cvertex list! (\"\")")
      << "the end of the text inside a strict list";
}

TEST_F(ASEGeometry, TheLastMeshInsideAnObjectIsKept) {
  const TASEFile file = ParseASE(R"(*GEOMOBJECT {
	*NODE_NAME "Anim"
	*MESH { *MESH_NUMVERTEX 1 *MESH_VERTEX_LIST { *MESH_VERTEX 0 1 1 1 } }
	*MESH_ANIMATION {
		*MESH { *MESH_NUMVERTEX 2 }
	}
	*MATERIAL_REF 1
})");
  const TASEMesh& mesh = OnlyMesh(file);
  // *MESH_ANIMATION is not known, but the *MESH inside it is, and it takes the place of the first
  // mesh.
  EXPECT_EQ(mesh.NumVertex, 2);
  // The new mesh starts empty and is not merged with the old one, whose vertex list is gone.
  EXPECT_EQ(mesh.VertexList, nullptr);
  // The object goes on reading its own keywords after the nested block has closed.
  EXPECT_EQ(file.GeomObjects[0]->MaterialRef, 1);
}

TEST_F(ASEGeometry, GroupsCollectTheirObjectsAtAnyDepth) {
  // Objects stand before, inside and after the group, and one sits in an inner group. The group's
  // name has three spaces in the text, which shrink to one.
  const TASEFile file = ParseASE(GeomObject("Top1", "") + "*GROUP \"The   Hall\" {\n" +
                                 "\t*NODE_NAME \"The Hall\"\n\t*NODE_TM { *NODE_NAME \"The Hall\" }\n" +
                                 GeomObject("G1", "") + GeomObject("G2", "") + "\t*GROUP \"Inner\" {\n" +
                                 GeomObject("G3", "") + "\t}\n}\n" + GeomObject("Top2", ""));
  // The three objects inside the groups are not repeated here; code that wants all objects has to
  // visit the root's list and the groups.
  ASSERT_EQ(file.GeomObjectCount(), 2);
  EXPECT_EQ(file.GeomObjects[0]->Name, "Top1");
  EXPECT_EQ(file.GeomObjects[1]->Name, "Top2");
  ASSERT_EQ(file.GroupCount(), 1) << "an inner group is not a group of the root";
  const TASEGroup& group = *file.Groups[0];
  EXPECT_EQ(group.Name, "The Hall");
  // G3 belongs to the inner group in the text but is collected by the outer one, after G1 and G2
  // in file order.
  ASSERT_EQ(group.Count(), 3);
  EXPECT_EQ(group.Items(0)->Name, "G1");
  EXPECT_EQ(group.Items(2)->Name, "G3");

  EXPECT_EQ(ParseFailure("*GROUP \"G\" { *GEOMOBJECT { *MESH { *MESH_NUMFACES } } }"),
            "'}' is not a valid integer value");
  // A group needs its opening brace directly after the name.
  EXPECT_EQ(ParseFailure("*GROUP \"G\" *GEOMOBJECT { }"), "Can't deal with this! (Token: \"*GEOMOBJECT\")");
  EXPECT_EQ(ParseFailure("*GROUP \"G\" { *GEOMOBJECT { }"), "Brackets do not match!");
}

TEST_F(ASEGeometry, FailureKeepsTheHalfReadObject) {
  TASEFile file;
  EXPECT_EQ(ParseFailure(GeomObject("Half",
                                    "*MESH_NUMVERTEX 3 *MESH_VERTEX_LIST { *MESH_VERTEX 0 1 2 3 "
                                    "*MESH_VERTEX 1 4 5 six }"),
                         file),
            "'six' is not a valid floating point value");
  // The object was already in the file when its mesh failed, together with the values read up to
  // that point.
  ASSERT_EQ(file.GeomObjectCount(), 1);
  EXPECT_EQ(file.GeomObjects[0]->Name, "Half");
  ASSERT_NE(file.GeomObjects[0]->Mesh, nullptr);
  EXPECT_EQ(file.GeomObjects[0]->Mesh->NumVertex, 3);
  ASSERT_NE(file.GeomObjects[0]->Mesh->VertexList, nullptr);
  // Vertex 1 fails on its third number and does not enter the list, which keeps its length of 1.
  // The stated count of 3 remains, so the two need not agree after a failure.
  EXPECT_EQ(file.GeomObjects[0]->Mesh->VertexList->Count(), 1);
}

TEST_F(ASEGeometry, DecimalCommaFileReadsThroughout) {
  // The first number with a separator, 0,5000, settles the comma for the numbers that follow. The
  // exponent works along with it: 2,25e1 is 22.5.
  const TASEFile file = ParseASE("*SCENE { *SCENE_AMBIENT_STATIC 0,5000 0,2500 1,0 }\n" +
                                 GeomObject("Komma", "*MESH_VERTEX_LIST { *MESH_VERTEX 0 -1,5 2,25e1 0 }"));
  EXPECT_EQ(file.Scene->AmbientStatic.g, 0.25f);
  EXPECT_EQ(OnlyMesh(file).VertexList->Items(0).x, -1.5f);
  EXPECT_EQ(OnlyMesh(file).VertexList->Items(0).y, 22.5f);
  // Has to come after the parse above: the point is refused only because the comma chosen there
  // still holds for the next text.
  EXPECT_EQ(ParseFailure(GeomObject("Punkt", "*MESH_VERTEX_LIST { *MESH_VERTEX 0 0.5 0 0 }")),
            "'0.5' is not a valid floating point value");
}

}  // namespace
}  // namespace halvane::test
