/*
 * Checks materials and techniques against the engine's resource cache, using small XML and PNG
 * files written to a temporary folder before each test. The tests follow a material from its
 * defaults through loading, saving and cloning, then look at how passes take settings from their
 * technique and how broken references are handled. Expected values lean on the contents of those
 * shared files, so a change to the fixture's technique text changes what several tests must
 * expect. Materials come either from the cache by resource name or from a direct save and load on
 * a disk path.
 */
#include "graphics_Fixture.h"

#include "engine/io/VectorBuffer.h"

#include <stb_image_write.h>

using namespace Urho3D;

namespace
{

class MaterialTest : public GraphicsResourceTest
{
protected:
    // Puts on disk what the tests refer to by resource name. It has to happen before a test body
    // runs, because a new Material already looks up its default technique.
    void SetUp() override
    {
        GraphicsResourceTest::SetUp();
        // The passes cover the ways of combining with the technique element: base adds nothing,
        // litbase adds a define, light and alpha change render states, and shadow brings its own
        // shaders.
        WriteText("Techniques/Diff.xml",
            "<technique vs=\"LitSolid\" ps=\"LitSolid\" psdefines=\"DIFFMAP\">"
            "<pass name=\"base\"/>"
            "<pass name=\"litbase\" psdefines=\"AMBIENT\"/>"
            "<pass name=\"light\" depthtest=\"equal\" depthwrite=\"false\" blend=\"add\"/>"
            "<pass name=\"shadow\" vs=\"Shadow\" ps=\"Shadow\" psdefines=\"VSM\"/>"
            "<pass name=\"alpha\" lighting=\"perpixel\" blend=\"alpha\" cull=\"none\" alphamask=\"true\"/>"
            "</technique>");
        // This is the technique a new Material starts with, so its name must match the one the
        // engine asks for. It has a base pass and no others, which lets a test tell it from
        // Diff.xml by asking for the light pass.
        WriteText("Techniques/NoTexture.xml", "<technique vs=\"LitSolid\" ps=\"LitSolid\"><pass name=\"base\"/></technique>");
        const unsigned char pixel[] = {255, 255, 255, 255};
        std::filesystem::create_directories(dir_ / "Textures");
        // The folder has to exist by now, since stb_image_write only opens the file and creates no
        // directories. The last argument is the row stride: one pixel of 4 channels is 4 bytes.
        for (const char* name : {"Textures/Diff.png", "Textures/Norm.png", "Textures/Spec.png", "Textures/Emis.png"})
            stbi_write_png((dir_ / name).string().c_str(), 1, 1, 4, pixel, 4);
    }
};

}

TEST_F(MaterialTest, NewMaterialHasTheEngineDefaults)
{
    SharedPtr<Material> material(new Material(context_));
    ASSERT_EQ(material->GetNumTechniques(), 1u);
    EXPECT_EQ(material->GetTechnique(0)->GetName(), "Techniques/NoTexture.xml");
    EXPECT_TRUE(material->GetTextures().empty());
    // The x and y of each offset weigh the incoming u and v, and w shifts the result, so these two
    // defaults leave texture coordinates unchanged.
    EXPECT_EQ(material->GetShaderParameter("UOffset"), Variant(Vector4(1, 0, 0, 0)));
    EXPECT_EQ(material->GetShaderParameter("VOffset"), Variant(Vector4(0, 1, 0, 0)));
    EXPECT_EQ(material->GetShaderParameter("MatDiffColor"), Variant(Vector4(1, 1, 1, 1)));
    EXPECT_EQ(material->GetShaderParameter("MatEmissiveColor"), Variant(Vector3(0, 0, 0)));
    EXPECT_EQ(material->GetShaderParameter("MatEnvMapColor"), Variant(Vector3(1, 1, 1)));
    EXPECT_EQ(material->GetShaderParameter("MatSpecColor"), Variant(Vector4(0, 0, 0, 1)));
    EXPECT_EQ(material->GetShaderParameter("Roughness"), Variant(0.5f));
    EXPECT_EQ(material->GetShaderParameter("Metallic"), Variant(0.0f));
    EXPECT_EQ(material->GetShaderParameter("MatDiffColor").ToString(), "1 1 1 1");
    // An unknown name yields an empty Variant, which is how the later tests tell a removed or
    // absent parameter from one that is set.
    EXPECT_TRUE(material->GetShaderParameter("Missing").IsEmpty());
    EXPECT_EQ(material->GetCullMode(), CULL_CCW);
    EXPECT_EQ(material->GetShadowCullMode(), CULL_CCW);
    // The flag follows MatSpecColor. The default has black RGB and gives false even though its
    // fourth component is 1, while "1 1 1 16" in the next test gives true.
    EXPECT_FALSE(material->GetSpecular());
}

TEST_F(MaterialTest, LoadsTheXmlFormat)
{
    // The techniques are listed lowest quality first, so the order checked below can only come
    // from sorting. Units are given both by name and by number: "2" has to reach the slot after
    // normal.
    WriteText("Materials/Box.xml",
        "<material>"
        "<technique name=\"Techniques/NoTexture.xml\" quality=\"0\" loddistance=\"0\"/>"
        "<technique name=\"Techniques/Diff.xml\" quality=\"1\"/>"
        "<texture unit=\"diffuse\" name=\"Textures/Diff.png\"/>"
        "<texture unit=\"normal\" name=\"Textures/Norm.png\"/>"
        "<texture unit=\"2\" name=\"Textures/Spec.png\"/>"
        "<texture unit=\"emissive\" name=\"Textures/Emis.png\"/>"
        "<parameter name=\"MatDiffColor\" value=\"0.5 0.25 1 1\"/>"
        "<parameter name=\"MatSpecColor\" value=\"1 1 1 16\"/>"
        "<parameter name=\"UOffset\" value=\"2 0 0 0.5\"/>"
        "<parameter name=\"Roughness\" value=\"0.75\"/>"
        "<cull value=\"none\"/><shadowcull value=\"cw\"/><fill value=\"wireframe\"/>"
        "<depthbias constant=\"0.0001\" slopescaled=\"0.5\"/>"
        "<renderorder value=\"200\"/><occlusion enable=\"false\"/>"
        "</material>");
    Material* material = cache_->GetResource<Material>("Materials/Box.xml");
    ASSERT_NE(material, nullptr);
    ASSERT_EQ(material->GetNumTechniques(), 2u);
    // Higher quality first, as the renderer picks them.
    EXPECT_EQ(material->GetTechnique(0)->GetName(), "Techniques/Diff.xml");
    EXPECT_EQ(material->GetTechniqueEntry(0).qualityLevel_, 1);
    EXPECT_EQ(material->GetTechnique(1)->GetName(), "Techniques/NoTexture.xml");
    // The index here counts in sorted order, not file order: 0 is Diff.xml, which has a light
    // pass, and 1 is NoTexture.xml, which does not.
    ASSERT_NE(material->GetPass(0, "light"), nullptr);
    EXPECT_EQ(material->GetPass(1, "light"), nullptr);

    // The position in this array is the TextureUnit value: diffuse 0, normal 1, specular 2,
    // emissive 3. Reordering the names breaks the loop.
    const char* const textures[] = {"Textures/Diff.png", "Textures/Norm.png", "Textures/Spec.png", "Textures/Emis.png"};
    for (unsigned unit = 0; unit < 4; ++unit)
    {
        Texture* texture = material->GetTexture(static_cast<TextureUnit>(unit));
        ASSERT_NE(texture, nullptr) << unit;
        EXPECT_EQ(texture->GetName(), textures[unit]);
    }
    EXPECT_EQ(material->GetShaderParameter("MatDiffColor"), Variant(Vector4(0.5f, 0.25f, 1.0f, 1.0f)));
    EXPECT_EQ(material->GetShaderParameter("UOffset"), Variant(Vector4(2, 0, 0, 0.5f)));
    EXPECT_EQ(material->GetShaderParameter("Roughness"), Variant(0.75f));
    // Parameters the file leaves out keep their defaults.
    EXPECT_EQ(material->GetShaderParameter("VOffset"), Variant(Vector4(0, 1, 0, 0)));
    EXPECT_TRUE(material->GetSpecular());
    EXPECT_EQ(material->GetCullMode(), CULL_NONE);
    EXPECT_EQ(material->GetShadowCullMode(), CULL_CW);
    EXPECT_EQ(material->GetFillMode(), FILL_WIREFRAME);
    EXPECT_FLOAT_EQ(material->GetConstantDepthBias(), 0.0001f);
    EXPECT_FLOAT_EQ(material->GetSlopeScaledDepthBias(), 0.5f);
    EXPECT_EQ(material->GetRenderOrder(), 200);
    EXPECT_FALSE(material->GetOcclusion());
}

TEST_F(MaterialTest, SaveAndLoadFileRoundTrip)
{
    SharedPtr<Material> material(new Material(context_));
    // The request has a doubled slash, yet the name read back after the round trip must have a
    // single one.
    material->SetTechnique(0, cache_->GetResource<Technique>("Techniques//NoTexture.xml"), QUALITY_LOW, 0.0f);
    material->SetTexture(TU_DIFFUSE, cache_->GetResource<Texture2D>("Textures/Diff.png"));
    material->SetTexture(TU_EMISSIVE, cache_->GetResource<Texture2D>("Textures/Emis.png"));
    material->SetShaderParameter("MatDiffColor", Vector4(0.1f, 0.2f, 0.3f, 0.4f));
    // This name is not among the built-in parameters, so it survives only if saving writes
    // everything the material holds and not just a known set.
    material->SetShaderParameter("Blink", Color(1, 0, 0, 1));
    material->RemoveShaderParameter("MatEnvMapColor");
    material->SetCullMode(CULL_CW);
    // SaveFile does not create missing folders and would fail without this.
    std::filesystem::create_directories(dir_ / "Materials");
    ASSERT_TRUE(material->SaveFile(Path("Materials/Saved.xml")));

    // Loading into a used material starts from the defaults, as a fresh one would.
    SharedPtr<Material> loaded(new Material(context_));
    loaded->SetShaderParameter("Leftover", 3.0f);
    loaded->SetTexture(TU_NORMAL, cache_->GetResource<Texture2D>("Textures/Norm.png"));
    ASSERT_TRUE(loaded->LoadFile(Path("Materials/Saved.xml")));

    ASSERT_EQ(loaded->GetNumTechniques(), 1u);
    EXPECT_EQ(loaded->GetTechnique(0)->GetName(), "Techniques/NoTexture.xml");
    EXPECT_EQ(GetResourceName(loaded->GetTexture(TU_DIFFUSE)), "Textures/Diff.png");
    EXPECT_EQ(GetResourceName(loaded->GetTexture(TU_EMISSIVE)), "Textures/Emis.png");
    EXPECT_EQ(loaded->GetTexture(TU_NORMAL), nullptr);
    EXPECT_EQ(loaded->GetShaderParameter("MatDiffColor"), Variant(Vector4(0.1f, 0.2f, 0.3f, 0.4f)));
    EXPECT_EQ(loaded->GetShaderParameter("Blink"), Variant(Color(1, 0, 0, 1)));
    EXPECT_TRUE(loaded->GetShaderParameter("Leftover").IsEmpty());
    // A parameter removed before saving comes back as its default on load.
    EXPECT_EQ(loaded->GetShaderParameter("MatEnvMapColor"), Variant(Vector3::ONE));
    EXPECT_EQ(loaded->GetCullMode(), CULL_CW);

    // The written file names units by their names.
    File file(context_);
    ASSERT_TRUE(file.Open(Path("Materials/Saved.xml")));
    String text;
    while (!file.IsEof())
        text += file.ReadLine() + "\n";
    EXPECT_TRUE(text.Contains("unit=\"diffuse\""));
    EXPECT_TRUE(text.Contains("unit=\"emissive\""));
    // 0.1f is really about 0.100000001, so this also pins the number format: floats are written in
    // their short form, not with all their digits.
    EXPECT_TRUE(text.Contains("value=\"0.1 0.2 0.3 0.4\""));
}

TEST_F(MaterialTest, CloneIsIndependent)
{
    SharedPtr<Material> original(new Material(context_));
    original->SetTechnique(0, cache_->GetResource<Technique>("Techniques/Diff.xml"));
    original->SetTexture(TU_DIFFUSE, cache_->GetResource<Texture2D>("Textures/Diff.png"));
    original->SetShaderParameter("MatDiffColor", Color(1, 0, 0, 1));

    SharedPtr<Material> clone = original->Clone();
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone.Get(), original.Get());
    // A clone does not take over the resource name, so it cannot be mistaken for the original
    // file's material.
    EXPECT_TRUE(clone->GetName().Empty());
    // The pointers are equal: a clone has its own technique list but shares the Technique objects.
    // Editing a pass through one material would therefore show in the other.
    EXPECT_EQ(clone->GetTechnique(0), original->GetTechnique(0));
    EXPECT_EQ(clone->GetShaderParameter("MatDiffColor"), Variant(Color(1, 0, 0, 1)));

    // These five edits each have their counterpart in the checks on the original below. Add to
    // both groups when Material gains more state that a clone must own.
    clone->SetShaderParameter("MatDiffColor", Color(0, 1, 0, 0.5f));
    clone->SetTexture(TU_DIFFUSE, nullptr);
    clone->SetTechnique(0, cache_->GetResource<Technique>("Techniques/NoTexture.xml"));
    clone->RemoveShaderParameter("UOffset");
    clone->SetCullMode(CULL_NONE);

    EXPECT_EQ(original->GetShaderParameter("MatDiffColor"), Variant(Color(1, 0, 0, 1)));
    EXPECT_NE(original->GetTexture(TU_DIFFUSE), nullptr);
    EXPECT_EQ(original->GetTechnique(0)->GetName(), "Techniques/Diff.xml");
    EXPECT_FALSE(original->GetShaderParameter("UOffset").IsEmpty());
    EXPECT_EQ(original->GetCullMode(), CULL_CCW);
    // A hash copied from the original and not recomputed after the clone's parameters changed
    // would be caught here.
    EXPECT_NE(original->GetShaderParameterHash(), clone->GetShaderParameterHash());
}

TEST_F(MaterialTest, TechniquePassesInheritAndOverride)
{
    Technique* tech = cache_->GetResource<Technique>("Techniques/Diff.xml");
    ASSERT_NE(tech, nullptr);
    EXPECT_EQ(tech->GetNumPasses(), 5u);
    EXPECT_TRUE(tech->HasPass("base"));
    // The file spells it "litbase", so pass names are matched without regard to case.
    EXPECT_TRUE(tech->HasPass("LitBase"));
    EXPECT_FALSE(tech->HasPass("refract"));
    // The static index and the name must lead to the same Pass object, as code may use either
    // route.
    EXPECT_EQ(tech->GetPass(Technique::litBasePassIndex), tech->GetPass("litbase"));

    // This pass gives nothing but its name. The shader and the define come from the technique
    // element, and the render states that follow are the defaults of a pass.
    Pass* base = tech->GetPass("base");
    EXPECT_EQ(base->GetVertexShader(), "LitSolid");
    EXPECT_EQ(base->GetPixelShaderDefines(), "DIFFMAP");
    EXPECT_EQ(base->GetBlendMode(), BLEND_REPLACE);
    EXPECT_EQ(base->GetDepthTestMode(), CMP_LESSEQUAL);
    EXPECT_TRUE(base->GetDepthWrite());
    EXPECT_EQ(base->GetLightingMode(), LIGHTING_UNLIT);

    // A pass that keeps the technique's shader has its own defines appended after the inherited
    // ones, separated by a space: DIFFMAP, then AMBIENT.
    EXPECT_EQ(tech->GetPass("litbase")->GetPixelShaderDefines(), "DIFFMAP AMBIENT");

    // Equal depth test, no depth write and additive blending let this pass add light onto surfaces
    // whose depth is already laid down.
    Pass* light = tech->GetPass("light");
    EXPECT_EQ(light->GetDepthTestMode(), CMP_EQUAL);
    EXPECT_FALSE(light->GetDepthWrite());
    EXPECT_EQ(light->GetBlendMode(), BLEND_ADD);

    // A pass with its own shader does not take the technique's defines.
    Pass* shadow = tech->GetPass("shadow");
    EXPECT_EQ(shadow->GetVertexShader(), "Shadow");
    EXPECT_EQ(shadow->GetPixelShaderDefines(), "VSM");

    Pass* alpha = tech->GetPass("alpha");
    EXPECT_EQ(alpha->GetLightingMode(), LIGHTING_PERPIXEL);
    EXPECT_EQ(alpha->GetBlendMode(), BLEND_ALPHA);
    EXPECT_EQ(alpha->GetCullMode(), CULL_NONE);
    EXPECT_TRUE(alpha->GetAlphaMask());
    // MAX_CULLMODES is not a real mode but marks a pass without a cull setting of its own, leaving
    // the choice to the material. The alpha pass above sets "none" and so overrides it.
    EXPECT_EQ(base->GetCullMode(), MAX_CULLMODES);
}

TEST_F(MaterialTest, MissingTechniqueAndTexturesAreSkipped)
{
    // The valid parameter comes last on purpose: it can only arrive if loading carries on past all
    // the bad entries. For the "bogus" unit the image does exist, so it is the unit name that gets
    // rejected.
    WriteText("Materials/Partial.xml",
        "<material><technique name=\"Techniques/Gone.xml\"/>"
        "<texture unit=\"diffuse\" name=\"Textures/Gone.png\"/>"
        "<texture unit=\"bogus\" name=\"Textures/Diff.png\"/>"
        "<parameter name=\"MatDiffColor\" value=\"0 0 1 1\"/></material>");
    Material* material = cache_->GetResource<Material>("Materials/Partial.xml");
    ASSERT_NE(material, nullptr);
    // The count is zero, not one: a technique that fails to load is not replaced by the default
    // NoTexture.xml.
    EXPECT_EQ(material->GetNumTechniques(), 0u);
    EXPECT_TRUE(material->GetTextures().empty());
    EXPECT_EQ(material->GetShaderParameter("MatDiffColor"), Variant(Vector4(0, 0, 1, 1)));
    // The missing name must be reported at least once; how often it is logged is left open.
    EXPECT_GE(log_->CountErrorsContaining("Techniques/Gone.xml"), 1);
    EXPECT_GE(log_->CountErrorsContaining("Textures/Gone.png"), 1);
}
