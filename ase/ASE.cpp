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

void TASEComment::Parse(TTokenStream& stream) {
  const std::string_view first = stream.NextToken();
  if (first.empty() || first.front() != '"')
    throw std::runtime_error("Comment not in quotes? (Last token: \"" + std::string(first) + "\")");
  Content = ReadQuotedFrom(stream, first);
}

void TASEScene::Parse(TTokenStream& stream) {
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

void TASEMaterial::Parse(TTokenStream& stream) {
  Parse(stream, {this});
}

namespace {

// "*SUBMATERIAL n {": the sub-material's number when the tokens after the
// keyword are a number within the material limit and an opening brace, the
// stream then left before the brace; otherwise the stream is left as it was
// and the keyword is passed over like any other unknown token.
std::optional<size_t> NextSubMaterialNumber(TTokenStream& stream) {
  const TTokenStream::TMark start = stream.Mark();
  int32_t number = -1;
  try {
    number = ReadInteger(stream.NextToken());
  } catch (const std::runtime_error&) {
  }
  const TTokenStream::TMark afterNumber = stream.Mark();
  if (number >= 0 && number <= MaxMaterialNumber && stream.NextToken() == "{") {
    stream.Rewind(afterNumber);
    return static_cast<size_t>(number);
  }
  stream.Rewind(start);
  return std::nullopt;
}

}  // namespace

void TASEMaterial::Parse(TTokenStream& stream, const std::vector<TASEMaterial*>& targets) {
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
    kSubMaterial,
    kFirstMap  // the eleven map keywords follow in TASEMapKind order
  };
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
                                      "*SUBMATERIAL",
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
  // Every value read goes to this material and to those it lies inside.
  const auto set = [&](auto member, const auto& value) {
    for (TASEMaterial* target : targets) target->*member = value;
  };
  const auto setRGB = [&](TColorRGBA TASEMaterial::*member) {
    TColorRGBA color{};
    NextRGB(stream, color);
    for (TASEMaterial* target : targets) {
      TColorRGBA& to = target->*member;
      to.r = color.r;
      to.g = color.g;
      to.b = color.b;
    }
  };
  ReadKeywordBlock(stream, keywords, [&](int id) {
    switch (id) {
      case kName:
        set(&TASEMaterial::Name, ReadQuoted(stream));
        break;
      case kClass:
        set(&TASEMaterial::MaterialClass, ReadQuoted(stream));
        break;
      case kAmbient:
        setRGB(&TASEMaterial::Ambient);
        break;
      case kDiffuse:
        setRGB(&TASEMaterial::Diffuse);
        break;
      case kSpecular:
        setRGB(&TASEMaterial::Specular);
        break;
      case kShine:
        set(&TASEMaterial::Shine, NextReal(stream));
        break;
      case kShineStrength:
        set(&TASEMaterial::ShineStrength, NextReal(stream));
        break;
      case kTransparency:
        set(&TASEMaterial::Transparency, NextReal(stream));
        break;
      case kWireSize:
        set(&TASEMaterial::WireSize, NextReal(stream));
        break;
      case kShading:
        set(&TASEMaterial::Shading, NextString(stream));
        break;
      case kXPFalloff:
        set(&TASEMaterial::XPFalloff, NextReal(stream));
        break;
      case kSelfIllum:
        set(&TASEMaterial::SelfIllum, NextReal(stream));
        break;
      case kFalloff:
        set(&TASEMaterial::Falloff, NextString(stream));
        break;
      case kXPType:
        set(&TASEMaterial::XPType, NextString(stream));
        break;
      case kSubMaterial: {
        const std::optional<size_t> number = NextSubMaterialNumber(stream);
        if (!number) break;
        if (SubMaterials.size() < *number + 1) SubMaterials.resize(*number + 1);
        SubMaterials[*number] = std::make_unique<TASEMaterial>();
        std::vector<TASEMaterial*> inner{SubMaterials[*number].get()};
        inner.insert(inner.end(), targets.begin(), targets.end());
        SubMaterials[*number]->Parse(stream, inner);
        break;
      }
      default: {
        // The new map takes its slot before it parses, so that a failure
        // inside it leaves the half-read map in the document; the materials
        // outside get their copies of it, also of a half-read one.
        const size_t kind = static_cast<size_t>(id - kFirstMap);
        std::unique_ptr<TASEMap>& slot = Maps[kind];
        slot = std::make_unique<TASEMap>();
        const auto copyOutwards = [&] {
          for (size_t t = 1; t < targets.size(); ++t)
            targets[t]->Maps[kind] = std::make_unique<TASEMap>(*slot);
        };
        try {
          slot->Parse(stream);
        } catch (...) {
          copyOutwards();
          throw;
        }
        copyOutwards();
        break;
      }
    }
  });
}

TASEMaterial* TASEMaterialList::Items(int number) const {
  if (number < 0 || number >= Count()) return nullptr;
  return Materials[static_cast<size_t>(number)].get();
}

void TASEMaterialList::Parse(TTokenStream& stream) {
  static const TKeywordTable keywords{"*MATERIAL"};
  ReadKeywordBlock(stream, keywords, [&](int) {
    const size_t number = static_cast<size_t>(ReadMaterialNumber(stream.NextToken()));
    if (Materials.size() < number + 1) Materials.resize(number + 1);
    Materials[number] = std::make_unique<TASEMaterial>();
    Materials[number]->Parse(stream);
  });
}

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
      case kRow0:
      case kRow1:
      case kRow2:
      case kRow3: {
        const size_t row = static_cast<size_t>(id - kRow0);
        Matrix[row] = NextReal(stream);
        Matrix[4 + row] = NextReal(stream);
        Matrix[8 + row] = NextReal(stream);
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
  TTokenStream stream(fileName);
  Parse(stream);
}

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
      default:
        break;
    }
  }
}

}  // namespace halvane
