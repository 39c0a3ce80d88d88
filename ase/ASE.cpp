// Readers of the non-geometry blocks (header, comment, scene, materials and
// their maps, node transform) and of the file root.
#include "ase/ASE.h"

#include <stdexcept>

#include "ase/ASEReading.h"

namespace halvane {

using namespace ase_reading;

namespace {

// A material number as a list index: the list must never be indexed below 0,
// and a huge number would allocate a huge list of empty entries.
int32_t ReadMaterialNumber(std::string_view token) {
  // Both limits are checked before the caller turns the number into a size. 0 and 65535 pass, so
  // the list holds at most 65536 entries; the message quotes the token as the file wrote it.
  const int32_t number = ReadInteger(token);
  if (number < 0)
    throw std::runtime_error("Negative material number! (Token: \"" + std::string(token) + "\")");
  if (number > MaxMaterialNumber)
    throw std::runtime_error("Material number too large! (Token: \"" + std::string(token) + "\")");
  return number;
}

}  // namespace

void TASEHeader::Parse(TTokenStream& stream) {
  Version = NextString(stream);
}

// The first token is already taken from the stream when its quote is checked, so it is handed on
// to ReadQuotedFrom as the start of the text. The test for an empty token, which also marks the
// end of the input, must come before front().
void TASEComment::Parse(TTokenStream& stream) {
  const std::string_view first = stream.NextToken();
  if (first.empty() || first.front() != '"')
    throw std::runtime_error("Comment not in quotes? (Last token: \"" + std::string(first) + "\")");
  Content = ReadQuotedFrom(stream, first);
}

// Reads the scene block. Keywords may come in any order; one that is absent leaves its field as it
// was, and a repeated one overwrites the earlier value.
void TASEScene::Parse(TTokenStream& stream) {
  // The ids are positions in the keyword table below, so the two lists must keep the same order.
  // Swapping two entries in only one of them would silently store values in the wrong fields.
  enum { kFileName, kFirstFrame, kLastFrame, kFrameSpeed, kTicksPerFrame, kBackground, kAmbient };
  static const TKeywordTable keywords{
      "*SCENE_FILENAME",      "*SCENE_FIRSTFRAME",        "*SCENE_LASTFRAME",     "*SCENE_FRAMESPEED",
      "*SCENE_TICKSPERFRAME", "*SCENE_BACKGROUND_STATIC", "*SCENE_AMBIENT_STATIC"};
  ReadKeywordBlock(stream, keywords, [&](int id) {
    switch (id) {
      case kFileName:
        FileName = ReadQuoted(stream);
        break;
      case kFirstFrame:
        FirstFrame = NextInteger(stream);
        break;
      case kLastFrame:
        LastFrame = NextInteger(stream);
        break;
      case kFrameSpeed:
        FrameSpeed = NextInteger(stream);
        break;
      case kTicksPerFrame:
        TicksPerFrame = NextInteger(stream);
        break;
      case kBackground:
        // The file gives three colour values; alpha is set here so that the colour is opaque
        // whatever it held before.
        NextRGB(stream, BackgroundStatic);
        BackgroundStatic.a = 1.0f;
        break;
      case kAmbient:
        NextRGB(stream, AmbientStatic);
        AmbientStatic.a = 1.0f;
        break;
    }
  });
}

// Reads one texture map block; TASEMaterial::Parse calls it for each map keyword it meets. Quoted
// texts lose their quotes through ReadQuoted, while the map type and the filter are single tokens
// stored as they stand.
void TASEMap::Parse(TTokenStream& stream) {
  enum {
    kName,
    kClass,
    kSubNo,
    kAmount,
    kBitmap,
    kType,
    kUOffset,
    kVOffset,
    kUTiling,
    kVTiling,
    kAngle,
    kBlur,
    kBlurOffset,
    kNoiseAmount,
    kNoiseSize,
    kNoiseLevel,
    kNoisePhase,
    kFilter
  };
  // The order follows the enum above. *UVW_NOUSE_AMT is the spelling that reaches NoiseAmount;
  // changing it here would leave that field at 0 for files that use it.
  static const TKeywordTable keywords{
      "*MAP_NAME",        "*MAP_CLASS",       "*MAP_SUBNO",       "*MAP_AMOUNT",    "*BITMAP",
      "*MAP_TYPE",        "*UVW_U_OFFSET",    "*UVW_V_OFFSET",    "*UVW_U_TILING",  "*UVW_V_TILING",
      "*UVW_ANGLE",       "*UVW_BLUR",        "*UVW_BLUR_OFFSET", "*UVW_NOUSE_AMT", "*UVW_NOISE_SIZE",
      "*UVW_NOISE_LEVEL", "*UVW_NOISE_PHASE", "*BITMAP_FILTER"};
  ReadKeywordBlock(stream, keywords, [&](int id) {
    switch (id) {
      case kName:
        Name = ReadQuoted(stream);
        break;
      case kClass:
        MapClass = ReadQuoted(stream);
        break;
      case kSubNo:
        SubNo = NextInteger(stream);
        break;
      case kAmount:
        Amount = NextReal(stream);
        break;
      case kBitmap:
        Bitmap = ReadQuoted(stream);
        break;
      case kType:
        MapType = NextString(stream);
        break;
      case kUOffset:
        UOffset = NextReal(stream);
        break;
      case kVOffset:
        VOffset = NextReal(stream);
        break;
      case kUTiling:
        UTiling = NextReal(stream);
        break;
      case kVTiling:
        VTiling = NextReal(stream);
        break;
      case kAngle:
        Angle = NextReal(stream);
        break;
      case kBlur:
        Blur = NextReal(stream);
        break;
      case kBlurOffset:
        BlurOffset = NextReal(stream);
        break;
      case kNoiseAmount:
        NoiseAmount = NextReal(stream);
        break;
      case kNoiseSize:
        NoiseSize = NextReal(stream);
        break;
      case kNoiseLevel:
        NoiseLevel = NextReal(stream);
        break;
      case kNoisePhase:
        NoisePhase = NextReal(stream);
        break;
      case kFilter:
        BitmapFilter = NextString(stream);
        break;
    }
  });
}

// Reads one material: plain values go into the fields, and each map keyword opens a nested block
// that a new TASEMap reads from the same stream. When the switch resumes, that map's reader has
// consumed its part.
void TASEMaterial::Parse(TTokenStream& stream) {
  enum {
    kName,
    kClass,
    kAmbient,
    kDiffuse,
    kSpecular,
    kShine,
    kShineStrength,
    kTransparency,
    kWireSize,
    kShading,
    kXPFalloff,
    kSelfIllum,
    kFalloff,
    kXPType,
    kFirstMap  // the eleven map keywords follow in TASEMapKind order
  };
  // The first fourteen entries match the enum, and the eleven map entries match TASEMapKind. A new
  // plain keyword belongs before *MAP_AMBIENT with its enum name before kFirstMap; a new map
  // keyword also needs its place in TASEMapKind, which sizes Maps.
  static const TKeywordTable keywords{"*MATERIAL_NAME",
                                      "*MATERIAL_CLASS",
                                      "*MATERIAL_AMBIENT",
                                      "*MATERIAL_DIFFUSE",
                                      "*MATERIAL_SPECULAR",
                                      "*MATERIAL_SHINE",
                                      "*MATERIAL_SHINESTRENGTH",
                                      "*MATERIAL_TRANSPARENCY",
                                      "*MATERIAL_WIRESIZE",
                                      "*MATERIAL_SHADING",
                                      "*MATERIAL_XP_FALLOFF",
                                      "*MATERIAL_SELFILLUM",
                                      "*MATERIAL_FALLOFF",
                                      "*MATERIAL_XP_TYPE",
                                      "*MAP_AMBIENT",
                                      "*MAP_DIFFUSE",
                                      "*MAP_SPECULAR",
                                      "*MAP_SHINE",
                                      "*MAP_SHINESTRENGTH",
                                      "*MAP_SELFILLUM",
                                      "*MAP_OPACITY",
                                      "*MAP_FILTERCOLOR",
                                      "*MAP_BUMP",
                                      "*MAP_REFLECT",
                                      "*MAP_REFRACT"};
  ReadKeywordBlock(stream, keywords, [&](int id) {
    switch (id) {
      case kName:
        Name = ReadQuoted(stream);
        break;
      case kClass:
        MaterialClass = ReadQuoted(stream);
        break;
      case kAmbient:
        NextRGB(stream, Ambient);
        break;
      case kDiffuse:
        NextRGB(stream, Diffuse);
        break;
      case kSpecular:
        NextRGB(stream, Specular);
        break;
      case kShine:
        Shine = NextReal(stream);
        break;
      case kShineStrength:
        ShineStrength = NextReal(stream);
        break;
      case kTransparency:
        Transparency = NextReal(stream);
        break;
      case kWireSize:
        WireSize = NextReal(stream);
        break;
      case kShading:
        Shading = NextString(stream);
        break;
      case kXPFalloff:
        XPFalloff = NextReal(stream);
        break;
      case kSelfIllum:
        SelfIllum = NextReal(stream);
        break;
      // *MATERIAL_FALLOFF is a word and is kept as text, unlike the number behind
      // *MATERIAL_XP_FALLOFF above.
      case kFalloff:
        Falloff = NextString(stream);
        break;
      case kXPType:
        XPType = NextString(stream);
        break;
      // Ids from kFirstMap on land here: *MAP_BUMP is entry 22, and 22 - 14 gives slot 8, which is
      // mkBump. A plain keyword without a case of its own would land here too, and its subtraction
      // would give an index far outside the array.
      default: {
        // The new map takes its slot before it parses, so that a failure
        // inside it leaves the half-read map in the document.
        std::unique_ptr<TASEMap>& slot = Maps[static_cast<size_t>(id - kFirstMap)];
        // A second map of the same kind destroys the first one, so pointers to it do not survive.
        slot = std::make_unique<TASEMap>();
        slot->Parse(stream);
        break;
      }
    }
  });
}

// Callers have to test the result for null even when number is below Count(), because gaps in the
// numbering are empty entries. The list keeps ownership, and the pointer is valid only until that
// number is read again or the list is destroyed.
TASEMaterial* TASEMaterialList::Items(int number) const {
  if (number < 0 || number >= Count()) return nullptr;
  return Materials[static_cast<size_t>(number)].get();
}

void TASEMaterialList::Parse(TTokenStream& stream) {
  static const TKeywordTable keywords{"*MATERIAL"};
  ReadKeywordBlock(stream, keywords, [&](int) {
    const size_t number = static_cast<size_t>(ReadMaterialNumber(stream.NextToken()));
    // The list only grows: after materials 0 and 1, number 5 makes it six long with entries 2 to 4
    // empty. A later, lower number fills its gap without shrinking the list.
    if (Materials.size() < number + 1) Materials.resize(number + 1);
    // The material is stored before it is parsed, so a failure inside the block keeps what was
    // read so far. A repeated number replaces the earlier material as a whole; no values are
    // merged.
    Materials[number] = std::make_unique<TASEMaterial>();
    Materials[number]->Parse(stream);
  });
}

// Reads a node's transform. The matrix rows and the separate position, rotation and scale are
// stored independently as the file gives them; neither is computed from the other or checked
// against it.
void TASENodeTM::Parse(TTokenStream& stream) {
  enum {
    kName,
    kInheritPos,
    kInheritRot,
    kInheritScl,
    kRow0,
    kRow1,
    kRow2,
    kRow3,
    kPos,
    kRotAxis,
    kRotAngle,
    kScale,
    kScaleAxis,
    kScaleAxisAngle
  };
  static const TKeywordTable keywords{"*NODE_NAME",    "*INHERIT_POS",    "*INHERIT_ROT", "*INHERIT_SCL",
                                      "*TM_ROW0",      "*TM_ROW1",        "*TM_ROW2",     "*TM_ROW3",
                                      "*TM_POS",       "*TM_ROTAXIS",     "*TM_ROTANGLE", "*TM_SCALE",
                                      "*TM_SCALEAXIS", "*TM_SCALEAXISANG"};
  ReadKeywordBlock(stream, keywords, [&](int id) {
    switch (id) {
      case kName:
        Name = ReadQuoted(stream);
        break;
      case kInheritPos:
        InheritPos = NextVector3(stream);
        break;
      case kInheritRot:
        InheritRot = NextVector3(stream);
        break;
      case kInheritScl:
        InheritScl = NextVector3(stream);
        break;
      // The four row ids must stay consecutive, since the subtraction turns them into row numbers.
      // Each row writes just its own four elements, so the rows may come in any order and a
      // missing one keeps its identity values.
      case kRow0:
      case kRow1:
      case kRow2:
      case kRow3: {
        const size_t row = static_cast<size_t>(id - kRow0);
        // The file has three numbers per row, and they are read in statement order. For "*TM_ROW3
        // 10 20 30", row is 3, so elements 3, 7 and 11 become 10, 20 and 30.
        Matrix[row] = NextReal(stream);
        Matrix[4 + row] = NextReal(stream);
        Matrix[8 + row] = NextReal(stream);
        // The fourth number is not in the file: it is 1 for the last row and 0 for the others,
        // which completes the 4x4 matrix.
        Matrix[12 + row] = id == kRow3 ? 1.0f : 0.0f;
        break;
      }
      case kPos:
        Pos = NextVector3(stream);
        break;
      case kRotAxis:
        RotAxis = NextVector3(stream);
        break;
      case kRotAngle:
        RotAngle = NextReal(stream);
        break;
      case kScale:
        Scale = NextVector3(stream);
        break;
      case kScaleAxis:
        ScaleAxis = NextVector3(stream);
        break;
      case kScaleAxisAngle:
        ScaleAxisAngle = NextReal(stream);
        break;
    }
  });
}

// ---------------------------------------------------------------------------
// The root

void TASEFile::LoadFromFile(const std::string& fileName) {
  // The stream lives only for this call. Nothing is cleared first, so loading a second file into
  // the same object adds its comments, objects and groups to those already there.
  TTokenStream stream(fileName);
  Parse(stream);
}

// Dispatches each root keyword to ReadPart, which reads that part from the same stream; the loop
// then goes on with the token after it. An empty token marks the end of the text and is the only
// normal way out, while a failure in a part leaves as an exception.
void TASEFile::Parse(TTokenStream& stream) {
  enum { kHeader, kComment, kScene, kMaterialList, kGeomObject, kGroup };
  static const TKeywordTable keywords{"*3DSMAX_ASCIIEXPORT", "*COMMENT",    "*SCENE",
                                      "*MATERIAL_LIST",      "*GEOMOBJECT", "*GROUP"};
  // No block of its own and no look at Depth: whatever is not a root keyword
  // (cameras, lights, shapes) passes token by token.
  for (std::string_view token = stream.NextToken(); !token.empty(); token = stream.NextToken()) {
    switch (keywords.Find(token)) {
      case kHeader:
        ReadPart(Header, stream);
        break;
      case kComment:
        ReadPart(Comments, stream);
        break;
      case kScene:
        ReadPart(Scene, stream);
        break;
      case kMaterialList:
        ReadPart(MaterialList, stream);
        break;
      case kGeomObject:
        ReadPart(GeomObjects, stream);
        break;
      case kGroup:
        ReadPart(Groups, stream);
        break;
      // Since only single tokens are skipped, a root keyword nested in an unknown block is still
      // read: a *COMMENT inside a camera block would join Comments.
      default:
        break;
    }
  }
}

}  // namespace halvane
