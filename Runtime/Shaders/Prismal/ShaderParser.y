%{
// The grammar of shader text and the actions that build the parse tree. State rules change the top
// record of the state stack; categories, subshaders, passes and the material, fog and stencil blocks
// work on pushed copies.

#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Prismal/ParserTree.h"
#include "Runtime/Shaders/Properties/ShaderErrors.h"
#include "Runtime/Shaders/Prismal/ShaderParserGlobals.h"
#include "Runtime/Shaders/Prismal/ShaderParseDriver.h"
#include "Runtime/Shaders/Properties/ShaderKeywords.h"
#include "Runtime/Utilities/StringUtilities.h"

#include <climits>
#include <cstring>
#include <string>
#include <vector>

using namespace Prismal;

#define yylex ScanShaderToken

namespace
{
    void yyerror(const char* message) { ReportParseError(message); }

    ShaderParserGlobals& G() { return GetShaderParserGlobals(); }
    ParserShaderState& Top() { return *G().stateStack.back(); }
    // The record the top one was pushed over.
    ParserShaderState& Below() { return *G().stateStack[G().stateStack.size() - 2]; }

    // The text of a token string, released to the temporary memory.
    std::string Take(char* text)
    {
        std::string result = text ? text : "";
        ReleaseTempString(text);
        return result;
    }
    int TakeName(char* text) { return InternPropertyName(Take(text).c_str()); }
    // Toward zero, held to the range of int.
    int Truncate(float value)
    {
        if (!(value > -2147483648.0f))
            return value != value ? 0 : INT_MIN;
        return value >= 2147483648.0f ? INT_MAX : int(value);
    }

    std::string ToUpperText(const std::string& text)
    {
        std::string result = text;
        for (char& c : result)
            if (c >= 'a' && c <= 'z')
                c = char(c - 'a' + 'A');
        return result;
    }

    ParserValue* NewValue(float value, int ref) { return new ParserValue(value, ref); }
    ParserValue TakeValue(ParserValue* value)
    {
        const ParserValue result = *value;
        delete value;
        return result;
    }
    ParserVector TakeVector(ParserVector* vector)
    {
        ParserVector result = *vector;
        delete vector;
        return result;
    }

    void AddProperty(std::vector<ParserProperty>* list, std::vector<std::string>* attributes, char* name,
                     char* description, int type, const float* defaults, int count)
    {
        ParserProperty property;
        property.name = Take(name);
        property.description = Take(description);
        property.type = type;
        for (const std::string& attribute : *attributes)
        {
            if (StrICmp(attribute.c_str(), "HideInInspector") == 0)
                property.flags |= ParserProperty::kHideInInspector;
            else if (StrICmp(attribute.c_str(), "PerRendererData") == 0)
                property.flags |= ParserProperty::kPerRendererData;
            else
                property.attributes.push_back(attribute);
        }
        delete attributes;
        for (int i = 0; i < count; ++i)
            property.defaults[i] = defaults[i];
        list->push_back(property);
    }

    void AddTextureProperty(std::vector<ParserProperty>* list, std::vector<std::string>* attributes, char* name,
                            char* description, int dimension, char* defaultName, ParserTextureInfo* info)
    {
        AddProperty(list, attributes, name, description, ParserProperty::kTexture, nullptr, 0);
        ParserProperty& property = list->back();
        property.texDefaultName = Take(defaultName);
        property.texDimension = dimension;
        if (info != nullptr)
        {
            property.texMatrixName = info->matrixName;
            property.texGen = info->texGen;
            delete info;
        }
    }

    void StorePendingProgram(char* typeText, ParserProgram* program)
    {
        static const char* const kTypes[kParserProgramSlots] = {nullptr, "vp", "fp", "gp", "hp", "dp"};
        const std::string type = Take(typeText);
        int slot = 0;
        for (int i = 1; i < kParserProgramSlots; ++i)
            if (type == kTypes[i])
                slot = i;
        ShaderParserGlobals& g = G();
        if (slot == 0)
        {
            if (g.errors)
                AddShaderError(*g.errors, "Shader program had errors", g.line, false);
            delete program;
            return;
        }
        if (g.pendingPrograms[slot] != nullptr)
        {
            if (g.errors)
                AddShaderError(*g.errors, FormatString("Shader program of type '%s' already exists", type.c_str()),
                               g.line, false);
            delete g.pendingPrograms[slot];
        }
        g.pendingPrograms[slot] = program;
    }

    void AddVectorParam(ParserSubProgram* sub, int baseType, float index, char* name, int dimension)
    {
        const std::string text = Take(name);
        if (sub != nullptr)
            sub->AddVectorParam(ParserVectorParam{text, baseType, Truncate(index), dimension});
    }

    void AddMatrixParam(ParserSubProgram* sub, float index, char* name, int rows)
    {
        const std::string text = Take(name);
        if (sub != nullptr)
            sub->AddMatrixParam(ParserMatrixParam{text, Truncate(index), rows});
    }

    void AddTextureParam(ParserSubProgram* sub, int index, char* name, int dimension, int sampler)
    {
        const std::string text = Take(name);
        if (sub != nullptr)
            sub->textureParams.push_back(ParserTextureParam{text, index, sampler, dimension});
    }

    uint32_t Combiner(int op, int first, int second, int scale)
    {
        return uint32_t(scale) << 24 | uint32_t(first) << 16 | uint32_t(op) << 8 | uint32_t(second);
    }
}
%}

%code requires
{
#include "Runtime/Shaders/Prismal/ParserTree.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Prismal
{
    // A default vector of a property declaration.
    struct ParserLiteral
    {
        float v[4];
    };
}
}

%union
{
    int ival;
    float fval;
    char* str;
    uint32_t combiner;
    Prismal::ParserValue* value;
    Prismal::ParserVector* vector;
    Prismal::ParserLiteral* literal;
    std::vector<Prismal::ParserProperty>* properties;
    std::vector<std::string>* strings;
    Prismal::ParserBindings* bindings;
    Prismal::ParserTagMap* tags;
    Prismal::ParserShaderState* state;
    Prismal::ParserSubShader* subShader;
    std::vector<Prismal::ParserBasePass*>* passes;
    Prismal::ParserBasePass* pass;
    Prismal::ParserGrabPass* grabPass;
    std::vector<Prismal::ParserTextureStage>* stages;
    Prismal::ParserTextureStage* stage;
    Prismal::ParserProgram* program;
    Prismal::ParserSubProgram* subProgram;
    Prismal::ParserTextureInfo* textureInfo;
}

%token T_SHADER 258 T_PASS 259 T_USEPASS 260 T_GRABPASS 261 T_MATRIX 262 T_ZTEST 263 T_ALPHATEST 264
%token T_CULL 265 T_BLEND 266 T_BLENDOP 267
%token <ival> T_COLORMASK 268
%token T_SEPARATESPECULAR 269 T_COMBINE 270 T_ONE 271 T_LERP 272 T_DOT3 273 T_DOT3RGBA 274
%token T_SETTEXTURE 275 T_SUBSHADER 276 T_TEXGEN 277 T_LIGHTMAPMODE 278 T_COLOR 279 T_CONSTANTCOLOR 280
%token T_LIGHTING 281 T_ALPHATOMASK 282 T_MATERIAL 283 T_AMBIENT 284 T_DIFFUSE 285 T_SPECULAR 286
%token T_EMISSION 287 T_SHININESS 288 T_PROPERTIES 289 T_FLOAT 290 T_RANGE 291 T_VECTOR 292
%token T_COLORMATERIAL 293 T_ZWRITE 294 T_QUAD 295 T_DOUBLE 296 T_BINDCHANNELS 297 T_BIND 298 T_TAGS 299
%token T_FOG 300 T_OFFSET 301 T_NAME 302 T_KEYWORDS 303 T_PROGRAM 304 T_CATEGORY 305 T_FALLBACK 306
%token T_DEPENDENCY 307 T_LOD 308 T_SUBPROGRAM 309 T_CUSTOMEDITOR 310 T_GPUPROGRAMID 311
%token T_CONSTBUFFER 312 T_BINDCB 313 T_SETBUFFER 314 T_VECTORINT 315 T_SCALARINT 316 T_VECTORBOOL 317
%token T_SCALARBOOL 318 T_DENSITY 319 T_MODE 320 T_ON 321 T_OFF 322 T_STENCIL 323 T_REF 324
%token T_READMASK 325 T_WRITEMASK 326 T_COMP 327 T_STENCILPASS 328 T_STENCILFAIL 329 T_STENCILZFAIL 330
%token T_COMPFRONT 331 T_PASSFRONT 332 T_FAILFRONT 333 T_ZFAILFRONT 334 T_COMPBACK 335 T_PASSBACK 336
%token T_FAILBACK 337 T_ZFAILBACK 338
%token <str> T_IDENT 339 T_STRING 340 T_BRACKETED 341
%token <fval> T_NUMBER 342
%token <ival> T_CULLMODE 343 T_BLENDFACTOR 344 T_BLENDOPVALUE 345 T_CMPFUNC 346 T_TEXGENMODE 347
%token <ival> T_COLORMASKVALUE 348 T_CHANNEL 349 T_FOGMODE 350 T_COMBINESRC 351 T_TEXDIM 352
%token <ival> T_COLORMATERIALMODE 353 T_STENCILOP 354

%type <properties> propertiesOpt propertyList
%type <strings> propertyAttributes keywordList
%type <bindings> bindingList
%type <tags> tagList
%type <state> stateList fogBody materialBody stencilBody
%type <subShader> subShader
%type <passes> passList
%type <pass> passDef
%type <grabPass> grabPassBody
%type <stages> textureStageList
%type <stage> textureStage textureStageBody
%type <program> programBody
%type <subProgram> subProgramBody
%type <textureInfo> textureOptions
%type <combiner> combineExpr
%type <ival> combineSource combineScale combineOp onOff
%type <value> valueOrProperty blendFactor blendOperation colorMaskValue compareFunction stencilOperation
%type <value> cullValue onOffValue
%type <vector> vectorValue
%type <literal> vectorLiteral

%destructor { ReleaseTempString($$); } <str>
%destructor { delete $$; } <value> <vector> <literal> <properties> <strings> <bindings> <tags> <grabPass>
%destructor { delete $$; } <subShader> <pass> <stages> <stage> <program> <subProgram> <textureInfo>
%destructor { if ($$) { for (Prismal::ParserBasePass* p : *$$) delete p; delete $$; } } <passes>

%start shader

%%

shaderNameMark
    : %empty
      {
          G().shader->name = $<str>0 ? $<str>0 : "";
          GetCurrentShaderName() = G().shader->name;
      }
    ;

propertiesMark
    : %empty
      {
          if ($<properties>0 != nullptr)
          {
              G().shader->properties = *$<properties>0;
              delete $<properties>0;
              $<properties>0 = nullptr;
          }
      }
    ;

shader
    : T_SHADER T_STRING shaderNameMark '{' propertiesOpt propertiesMark shaderBody '}'
      { ReleaseTempString($2); delete $5; }
    ;

shaderBody
    : %empty
    | shaderBody category
    | shaderBody subShader { if ($2) G().shader->subShaders.push_back($2); }
    | shaderBody fallbackOrDependency
    | shaderBody customEditor
    ;

categoryMark
    : %empty { PushParserState(); }
    ;

category
    : T_CATEGORY '{' categoryMark stateList shaderBody '}' { PopParserState(); }
    ;

subShaderMark
    : %empty { PushParserState(); }
    ;

subShader
    : T_SUBSHADER '{' subShaderMark passList stateList '}'
      {
          // State written after the last pass (tags, LOD) belongs to the subshader too.
          $$ = new ParserSubShader();
          $$->tags = Top().tags;
          $$->lod = Top().lod;
          $$->passes = *$4;
          delete $4;
          PopParserState();
      }
    ;

fallbackOrDependency
    : T_FALLBACK T_STRING { G().shader->fallbackName = Take($2); }
    | T_FALLBACK T_STRING ',' T_NUMBER { G().shader->fallbackName = Take($2); }
    | T_FALLBACK T_OFF { G().shader->fallbackOff = true; }
    | T_DEPENDENCY T_STRING '=' T_STRING
      {
          std::string name = Take($2);
          G().shader->dependencies.emplace_back(name, Take($4));
      }
    ;

customEditor
    : T_CUSTOMEDITOR T_STRING { G().shader->customEditorName = Take($2); }
    ;

passList
    : stateList passDef { $$ = new std::vector<ParserBasePass*>(); $$->push_back($2); }
    | passList stateList passDef { $$ = $1; $$->push_back($3); }
    ;

passMark
    : %empty { PushParserState(); ClearPendingPrograms(); }
    ;

passDef
    : T_PASS '{' passMark stateList textureStageList '}'
      {
          ParserPass* pass = new ParserPass(Top());
          for (int i = 0; i < kParserProgramSlots; ++i)
          {
              pass->programs[i] = G().pendingPrograms[i];
              G().pendingPrograms[i] = nullptr;
          }
          pass->stages = *$5;
          delete $5;
          PopParserState();
          $$ = pass;
      }
    | T_GRABPASS '{' grabPassBody '}' { $$ = $3; }
    | T_USEPASS T_STRING { $$ = new ParserUsePass(Take($2)); }
    ;

grabPassBody
    : %empty { $$ = new ParserGrabPass(); }
    | grabPassBody T_TAGS '{' tagList '}' { $$ = $1; MergeTags($$->tags, *$4); delete $4; }
    | grabPassBody T_NAME T_STRING { $$ = $1; $$->name = ToUpperText(Take($3)); }
    | grabPassBody T_STRING { $$ = $1; $$->textureName = Take($2); }
    ;

propertiesOpt
    : %empty { $$ = nullptr; }
    | T_PROPERTIES '{' propertyList '}' { $$ = $3; }
    ;

propertyList
    : %empty { $$ = new std::vector<ParserProperty>(); }
    | propertyList propertyAttributes T_IDENT '(' T_STRING ',' T_COLOR ')' '=' vectorLiteral
      { $$ = $1; AddProperty($$, $2, $3, $5, ParserProperty::kColor, $10->v, 4); delete $10; }
    | propertyList propertyAttributes T_IDENT '(' T_STRING ',' T_FLOAT ')' '=' vectorLiteral
      { $$ = $1; AddProperty($$, $2, $3, $5, ParserProperty::kVector, $10->v, 4); delete $10; }
    | propertyList propertyAttributes T_IDENT '(' T_STRING ',' T_VECTOR ')' '=' vectorLiteral
      { $$ = $1; AddProperty($$, $2, $3, $5, ParserProperty::kVector, $10->v, 4); delete $10; }
    | propertyList propertyAttributes T_IDENT '(' T_STRING ',' T_FLOAT ')' '=' T_NUMBER
      { $$ = $1; AddProperty($$, $2, $3, $5, ParserProperty::kFloat, &$10, 1); }
    | propertyList propertyAttributes T_IDENT '(' T_STRING ',' T_RANGE '(' T_NUMBER ',' T_NUMBER ')' ')' '=' T_NUMBER
      {
          $$ = $1;
          const float defaults[3] = {$15, $9, $11};
          AddProperty($$, $2, $3, $5, ParserProperty::kRange, defaults, 3);
      }
    | propertyList propertyAttributes T_IDENT '(' T_STRING ',' T_TEXDIM ')' '=' T_STRING
      { $$ = $1; AddTextureProperty($$, $2, $3, $5, $7, $10, nullptr); }
    | propertyList propertyAttributes T_IDENT '(' T_STRING ',' T_TEXDIM ')' '=' T_STRING '{' textureOptions '}'
      { $$ = $1; AddTextureProperty($$, $2, $3, $5, $7, $10, $12); }
    ;

propertyAttributes
    : %empty { $$ = new std::vector<std::string>(); }
    | propertyAttributes T_BRACKETED { $$ = $1; $$->push_back(Take($2)); }
    ;

bindingList
    : T_BIND T_STRING ',' T_CHANNEL
      {
          $$ = new ParserBindings();
          AddChannelBinding(*$$, GetChannelSourceIndex(Take($2).c_str()), $4, true, G().errors);
      }
    | bindingList T_BIND T_STRING ',' T_CHANNEL
      {
          $$ = $1;
          AddChannelBinding(*$$, GetChannelSourceIndex(Take($3).c_str()), $5, true, G().errors);
      }
    ;

tagList
    : %empty { $$ = new ParserTagMap(); }
    | tagList T_IDENT '=' T_IDENT
      {
          $$ = $1;
          const ShaderTag key = GetShaderTag(Take($2).c_str());
          (*$$)[key] = GetShaderTag(Take($4).c_str());
      }
    | tagList T_STRING '=' T_STRING
      {
          $$ = $1;
          const ShaderTag key = GetShaderTag(Take($2).c_str());
          (*$$)[key] = GetShaderTag(Take($4).c_str());
      }
    ;

stateList
    : %empty { $$ = &Top(); }
    | stateList T_LOD T_NUMBER { $$ = $1; Top().lod = Truncate($3); }
    | stateList T_NAME T_STRING { $$ = $1; Top().name = ToUpperText(Take($3)); }
    | stateList T_TAGS '{' tagList '}' { $$ = $1; MergeTags(Top().tags, *$4); delete $4; }
    | stateList T_BINDCHANNELS '{' bindingList '}' { $$ = $1; MergeChannelBindings(Top().channels, *$4); delete $4; }
    | stateList T_MATERIAL '{' materialBody '}'
      {
          $$ = $1;
          ParserShaderState& block = Top();
          ParserShaderState& into = Below();
          into.matDiffuse = block.matDiffuse;
          into.matAmbient = block.matAmbient;
          into.matSpecular = block.matSpecular;
          into.matEmission = block.matEmission;
          into.shininess = block.shininess;
          PopParserState();
      }
    | stateList T_FOG '{' fogBody '}'
      {
          $$ = $1;
          ParserShaderState& block = Top();
          ParserShaderState& into = Below();
          into.fogStart = block.fogStart;
          into.fogEnd = block.fogEnd;
          into.fogDensity = block.fogDensity;
          into.fogColor = block.fogColor;
          into.fogMode = block.fogMode;
          PopParserState();
      }
    | stateList T_COLOR vectorValue { $$ = $1; Top().color = TakeVector($3); }
    | stateList T_LIGHTING onOff { $$ = $1; Top().lighting = $3 != 0; }
    | stateList T_ALPHATOMASK onOffValue { $$ = $1; Top().alphaToMask = TakeValue($3); }
    | stateList T_ZTEST compareFunction { $$ = $1; Top().zTest = TakeValue($3); }
    | stateList T_ZTEST T_ON { $$ = $1; Top().zTest = ParserValue(4); }
    | stateList T_ZTEST T_OFF { $$ = $1; Top().zTest = ParserValue(0); }
    | stateList T_ZWRITE onOffValue { $$ = $1; Top().zWrite = TakeValue($3); }
    | stateList T_COLORMATERIAL T_COLORMATERIALMODE { $$ = $1; Top().colorMaterial = $3; }
    | stateList T_COLORMASK colorMaskValue { $$ = $1; Top().colorMask = TakeValue($3); }
    | stateList T_ALPHATEST compareFunction valueOrProperty
      { $$ = $1; Top().alphaTest = TakeValue($3); Top().alphaRef = TakeValue($4); }
    | stateList T_ALPHATEST T_ON valueOrProperty
      { $$ = $1; Top().alphaTest = ParserValue(4); Top().alphaRef = TakeValue($4); }
    | stateList T_ALPHATEST T_OFF { $$ = $1; Top().alphaTest = ParserValue(0); }
    | stateList T_CULL cullValue { $$ = $1; Top().cull = TakeValue($3); }
    | stateList T_CULL T_OFF { $$ = $1; Top().cull = ParserValue(0); }
    | stateList T_BLEND blendFactor blendFactor ',' blendFactor blendFactor
      {
          $$ = $1;
          ParserShaderState& s = Top();
          s.srcBlend = TakeValue($3);
          s.destBlend = TakeValue($4);
          s.srcBlendAlpha = TakeValue($6);
          s.destBlendAlpha = TakeValue($7);
      }
    | stateList T_BLEND blendFactor blendFactor
      {
          $$ = $1;
          ParserShaderState& s = Top();
          s.srcBlend = s.srcBlendAlpha = TakeValue($3);
          s.destBlend = s.destBlendAlpha = TakeValue($4);
      }
    | stateList T_BLEND T_OFF
      {
          $$ = $1;
          ParserShaderState& s = Top();
          s.srcBlend = s.srcBlendAlpha = ParserValue(1);
          s.destBlend = s.destBlendAlpha = ParserValue(0);
      }
    | stateList T_BLENDOP blendOperation ',' blendOperation
      { $$ = $1; Top().blendOp = TakeValue($3); Top().blendOpAlpha = TakeValue($5); }
    | stateList T_BLENDOP blendOperation
      { $$ = $1; Top().blendOp = Top().blendOpAlpha = TakeValue($3); }
    | stateList T_STENCIL '{' stencilBody '}'
      {
          $$ = $1;
          ParserShaderState& block = Top();
          ParserShaderState& into = Below();
          into.stencilOp = block.stencilOp;
          into.stencilOpFront = block.stencilOpFront;
          into.stencilOpBack = block.stencilOpBack;
          into.stencilReadMask = block.stencilReadMask;
          into.stencilWriteMask = block.stencilWriteMask;
          into.stencilRef = block.stencilRef;
          PopParserState();
      }
    | stateList T_SEPARATESPECULAR onOff { $$ = $1; Top().separateSpecular = $3 != 0; }
    | stateList T_OFFSET valueOrProperty ',' valueOrProperty
      { $$ = $1; Top().offsetFactor = TakeValue($3); Top().offsetUnits = TakeValue($5); }
    | stateList T_GPUPROGRAMID T_NUMBER { $$ = $1; Top().gpuProgramID = Truncate($3); }
    | stateList T_PROGRAM T_STRING '{' programBody '}' { $$ = $1; StorePendingProgram($3, $5); }
    ;

fogBody
    : %empty { PushParserState(); $$ = &Top(); }
    | fogBody T_COLOR vectorValue { $$ = $1; Top().fogColor = TakeVector($3); }
    | fogBody T_MODE T_FOGMODE { $$ = $1; Top().fogMode = $3; }
    | fogBody T_DENSITY valueOrProperty { $$ = $1; Top().fogDensity = TakeValue($3); }
    | fogBody T_RANGE valueOrProperty ',' valueOrProperty
      { $$ = $1; Top().fogStart = TakeValue($3); Top().fogEnd = TakeValue($5); }
    ;

materialBody
    : %empty { PushParserState(); $$ = &Top(); }
    | materialBody T_AMBIENT vectorValue { $$ = $1; Top().matAmbient = TakeVector($3); }
    | materialBody T_DIFFUSE vectorValue { $$ = $1; Top().matDiffuse = TakeVector($3); }
    | materialBody T_SPECULAR vectorValue { $$ = $1; Top().matSpecular = TakeVector($3); }
    | materialBody T_EMISSION vectorValue { $$ = $1; Top().matEmission = TakeVector($3); }
    | materialBody T_SHININESS valueOrProperty { $$ = $1; Top().shininess = TakeValue($3); }
    ;

stencilBody
    : %empty { PushParserState(); $$ = &Top(); }
    | stencilBody T_REF valueOrProperty { $$ = $1; Top().stencilRef = TakeValue($3); }
    | stencilBody T_READMASK valueOrProperty { $$ = $1; Top().stencilReadMask = TakeValue($3); }
    | stencilBody T_WRITEMASK valueOrProperty { $$ = $1; Top().stencilWriteMask = TakeValue($3); }
    | stencilBody T_COMP compareFunction { $$ = $1; Top().stencilOp.comp = TakeValue($3); }
    | stencilBody T_STENCILPASS stencilOperation { $$ = $1; Top().stencilOp.pass = TakeValue($3); }
    | stencilBody T_STENCILFAIL stencilOperation { $$ = $1; Top().stencilOp.fail = TakeValue($3); }
    | stencilBody T_STENCILZFAIL stencilOperation { $$ = $1; Top().stencilOp.zFail = TakeValue($3); }
    | stencilBody T_COMPFRONT compareFunction { $$ = $1; Top().stencilOpFront.comp = TakeValue($3); }
    | stencilBody T_PASSFRONT stencilOperation { $$ = $1; Top().stencilOpFront.pass = TakeValue($3); }
    | stencilBody T_FAILFRONT stencilOperation { $$ = $1; Top().stencilOpFront.fail = TakeValue($3); }
    | stencilBody T_ZFAILFRONT stencilOperation { $$ = $1; Top().stencilOpFront.zFail = TakeValue($3); }
    | stencilBody T_COMPBACK compareFunction { $$ = $1; Top().stencilOpBack.comp = TakeValue($3); }
    | stencilBody T_PASSBACK stencilOperation { $$ = $1; Top().stencilOpBack.pass = TakeValue($3); }
    | stencilBody T_FAILBACK stencilOperation { $$ = $1; Top().stencilOpBack.fail = TakeValue($3); }
    | stencilBody T_ZFAILBACK stencilOperation { $$ = $1; Top().stencilOpBack.zFail = TakeValue($3); }
    ;

textureStageList
    : %empty { $$ = new std::vector<ParserTextureStage>(); }
    | textureStageList textureStage { $$ = $1; $$->push_back(*$2); delete $2; }
    ;

textureStage
    : T_SETTEXTURE T_BRACKETED { $$ = new ParserTextureStage(); $$->texture = TakeName($2); }
    | T_SETTEXTURE T_BRACKETED '{' textureStageBody '}' { $$ = $4; $$->texture = TakeName($2); }
    ;

textureStageBody
    : %empty { $$ = new ParserTextureStage(); }
    | textureStageBody T_CONSTANTCOLOR vectorValue
      { $$ = $1; $$->constantColor = TakeVector($3); $$->hasConstantColor = true; }
    | textureStageBody T_COMBINE combineExpr { $$ = $1; $$->colorCombiner = $$->alphaCombiner = $3; }
    | textureStageBody T_COMBINE combineExpr ',' combineExpr
      { $$ = $1; $$->colorCombiner = $3; $$->alphaCombiner = $5 | 0x00040004u; }
    | textureStageBody T_MATRIX T_BRACKETED { $$ = $1; $$->matrix = TakeName($3); }
    ;

programBody
    : %empty { $$ = new ParserProgram(); }
    | programBody T_SUBPROGRAM T_STRING '{' subProgramMark subProgramBody '}'
      {
          $$ = $1;
          ReleaseTempString($3);
          if ($6)
              $$->subPrograms.push_back($6);
          G().skipSubProgram = false;
      }
    | programBody T_SUBPROGRAM '{' subProgramBody '}'
      {
          $$ = $1;
          G().skipSubProgram = false;
          if ($4)
              $$->subPrograms.push_back($4);
      }
    ;

subProgramMark
    : %empty { G().skipSubProgram = SubProgramPlatformMismatch(G().platform, $<str>-1); }
    ;

subProgramBody
    : %empty { $$ = G().skipSubProgram ? nullptr : new ParserSubProgram(); }
    | subProgramBody T_STRING
      {
          $$ = $1;
          std::string text = Take($2);
          if ($$)
              $$->programText = std::move(text);
      }
    | subProgramBody T_BIND T_STRING T_CHANNEL
      {
          $$ = $1;
          const int source = GetChannelSourceIndex(Take($3).c_str());
          if ($$)
              AddChannelBinding($$->channels, source, $4, false, G().errors);
      }
    | subProgramBody T_FLOAT T_NUMBER T_BRACKETED { $$ = $1; AddVectorParam($$, 0, $3, $4, 1); }
    | subProgramBody T_VECTOR T_NUMBER T_BRACKETED { $$ = $1; AddVectorParam($$, 0, $3, $4, 4); }
    | subProgramBody T_VECTOR T_NUMBER T_BRACKETED T_NUMBER
      { $$ = $1; AddVectorParam($$, 0, $3, $4, Truncate($5)); }
    | subProgramBody T_SCALARINT T_NUMBER T_BRACKETED { $$ = $1; AddVectorParam($$, 1, $3, $4, 1); }
    | subProgramBody T_VECTORINT T_NUMBER T_BRACKETED T_NUMBER
      { $$ = $1; AddVectorParam($$, 1, $3, $4, Truncate($5)); }
    | subProgramBody T_SCALARBOOL T_NUMBER T_BRACKETED { $$ = $1; AddVectorParam($$, 2, $3, $4, 1); }
    | subProgramBody T_VECTORBOOL T_NUMBER T_BRACKETED T_NUMBER
      { $$ = $1; AddVectorParam($$, 2, $3, $4, Truncate($5)); }
    | subProgramBody T_MATRIX T_NUMBER T_BRACKETED { $$ = $1; AddMatrixParam($$, $3, $4, 4); }
    | subProgramBody T_MATRIX T_NUMBER T_BRACKETED T_NUMBER
      { $$ = $1; AddMatrixParam($$, $3, $4, Truncate($5)); }
    | subProgramBody T_SETTEXTURE T_NUMBER T_BRACKETED T_TEXDIM T_NUMBER
      { $$ = $1; AddTextureParam($$, Truncate($3), $4, $5, Truncate($6)); }
    | subProgramBody T_SETTEXTURE T_NUMBER T_BRACKETED T_TEXDIM
      { $$ = $1; AddTextureParam($$, Truncate($3), $4, $5, Truncate($3)); }
    | subProgramBody T_SETTEXTURE T_BRACKETED T_TEXDIM
      {
          $$ = $1;
          const int index = $$ ? int($$->textureParams.size()) : 0;
          AddTextureParam($$, index, $3, $4, index);
      }
    | subProgramBody T_KEYWORDS '{' keywordList '}'
      {
          $$ = $1;
          if ($$)
          {
              ShaderKeywordSet mask;
              for (const std::string& keyword : *$4)
                  mask.Enable(GetShaderKeywordIndex(keyword.c_str()));
              $$->keywords = mask.GetMask();
          }
          delete $4;
      }
    | subProgramBody T_CONSTBUFFER T_STRING T_NUMBER
      {
          $$ = $1;
          ParserConstantBuffer buffer;
          buffer.name = Take($3);
          buffer.size = Truncate($4);
          if ($$)
              $$->constantBuffers.push_back(buffer);
      }
    | subProgramBody T_BINDCB T_STRING T_NUMBER
      {
          $$ = $1;
          ParserBufferParam binding{Take($3), Truncate($4)};
          if ($$)
              $$->constantBufferBindings.push_back(binding);
      }
    | subProgramBody T_SETBUFFER T_NUMBER T_BRACKETED
      {
          $$ = $1;
          ParserBufferParam buffer{Take($4), Truncate($3)};
          if ($$)
              $$->bufferParams.push_back(buffer);
      }
    ;

keywordList
    : %empty { $$ = new std::vector<std::string>(); }
    | keywordList T_STRING { $$ = $1; $$->push_back(Take($2)); }
    ;

textureOptions
    : %empty { $$ = new ParserTextureInfo(); }
    | textureOptions T_TEXDIM { $$ = $1; $$->dimension = $2; }
    | textureOptions T_TEXGEN T_TEXGENMODE { $$ = $1; $$->texGen = $3; }
    | textureOptions T_MATRIX T_BRACKETED { $$ = $1; $$->matrixName = Take($3); }
    | textureOptions T_LIGHTMAPMODE { $$ = $1; }
    ;

combineExpr
    : combineSource combineOp combineSource combineScale { $$ = Combiner($2, $1, $3, $4); }
    | combineSource combineScale { $$ = Combiner(0, $1, 0, $2); }
    | combineSource '*' combineSource combineScale { $$ = Combiner(1, $1, $3, $4); }
    | combineSource '*' combineSource '+' combineSource combineScale { $$ = Combiner(0xA0 + $3, $1, $5, $6); }
    | combineSource '*' combineSource '+' '-' combineSource combineScale
      { $$ = Combiner(0xC0 + $3, $1, $6, $7); }
    | combineSource '*' combineSource '-' combineSource combineScale { $$ = Combiner(0xE0 + $3, $1, $5, $6); }
    ;

combineSource
    : T_ONE '-' T_COMBINESRC { $$ = $3 + 8; }
    | T_COMBINESRC { $$ = $1; }
    ;

combineScale
    : %empty { $$ = 1; }
    | T_DOUBLE { $$ = 2; }
    | T_QUAD { $$ = 4; }
    ;

combineOp
    : '+' { $$ = 2; }
    | '+' '-' { $$ = 3; }
    | '-' { $$ = 4; }
    | T_DOT3 { $$ = 6; }
    | T_DOT3RGBA { $$ = 7; }
    | T_LERP '(' T_COMBINESRC ')' { $$ = 0x80 + $3; }
    ;

valueOrProperty
    : T_NUMBER { $$ = NewValue($1, -1); }
    | T_BRACKETED { $$ = NewValue(0, TakeName($1)); }
    ;

blendFactor
    : T_BRACKETED { $$ = NewValue(0, TakeName($1)); }
    | T_BLENDFACTOR { $$ = NewValue(float($1), -1); }
    ;

blendOperation
    : T_BRACKETED { $$ = NewValue(0, TakeName($1)); }
    | T_BLENDOPVALUE { $$ = NewValue(float($1), -1); }
    ;

colorMaskValue
    : T_BRACKETED { $$ = NewValue(0, TakeName($1)); }
    | T_COLORMASKVALUE { $$ = NewValue(float($1), -1); }
    | T_OFF { $$ = NewValue(0, -1); }
    ;

compareFunction
    : T_BRACKETED { $$ = NewValue(0, TakeName($1)); }
    | T_CMPFUNC { $$ = NewValue(float($1), -1); }
    ;

stencilOperation
    : T_BRACKETED { $$ = NewValue(0, TakeName($1)); }
    | T_STENCILOP { $$ = NewValue(float($1), -1); }
    ;

cullValue
    : T_BRACKETED { $$ = NewValue(0, TakeName($1)); }
    | T_CULLMODE { $$ = NewValue(float($1), -1); }
    ;

onOffValue
    : T_BRACKETED { $$ = NewValue(0, TakeName($1)); }
    | T_ON { $$ = NewValue(1, -1); }
    | T_OFF { $$ = NewValue(0, -1); }
    ;

onOff
    : T_ON { $$ = 1; }
    | T_OFF { $$ = 0; }
    ;

vectorValue
    : '(' valueOrProperty ',' valueOrProperty ',' valueOrProperty ',' valueOrProperty ')'
      {
          $$ = new ParserVector();
          $$->x = TakeValue($2);
          $$->y = TakeValue($4);
          $$->z = TakeValue($6);
          $$->w = TakeValue($8);
      }
    | '(' valueOrProperty ',' valueOrProperty ',' valueOrProperty ')'
      {
          $$ = new ParserVector();
          $$->x = TakeValue($2);
          $$->y = TakeValue($4);
          $$->z = TakeValue($6);
          $$->w = ParserValue(1);
      }
    | T_BRACKETED
      {
          $$ = new ParserVector();
          $$->name = Take($1);
          $$->ref = InternPropertyName($$->name.c_str());
      }
    ;

vectorLiteral
    : '(' T_NUMBER ',' T_NUMBER ',' T_NUMBER ',' T_NUMBER ')' { $$ = new ParserLiteral{{$2, $4, $6, $8}}; }
    | '(' T_NUMBER ',' T_NUMBER ',' T_NUMBER ')' { $$ = new ParserLiteral{{$2, $4, $6, 1}}; }
    ;

%%

int ParseShaderTokens()
{
    return yyparse();
}
