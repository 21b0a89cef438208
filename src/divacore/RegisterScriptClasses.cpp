/*
 * Sets up a context's scripting: the given registry is made current, the core singletons are
 * created in a fixed order, the Lua runtime is opened with its libraries and default log messages,
 * and then each script class is published, factory classes through FactoryClassHolder and
 * singletons through SingletonClassHolder. Creation and publishing follow separate orders: the
 * first fixes registry indices, the second only the order in which classes are published. Any
 * class added for scripts needs both an include and a publish call, and a singleton that other
 * singletons reach at construction or teardown also needs a place in the creation list.
 */
#include "divacore/RegisterScriptClasses.h"

#include "divacore/DIVAAction.h"
#include "divacore/DIVAActionMgr.h"
#include "divacore/DIVAAnim.h"
#include "divacore/DIVAAnimCurve.h"
#include "divacore/DIVAAnimCurveQuat.h"
#include "divacore/DIVAAnimCurveVec.h"
#include "divacore/DIVABitmapFontReader.h"
#include "divacore/DIVABoundsDeck.h"
#include "divacore/DIVAButtonSensor.h"
#include "divacore/DIVACamera.h"
#include "divacore/DIVACameraAnchor2D.h"
#include "divacore/DIVACameraFitter2D.h"
#include "divacore/DIVAColor.h"
#include "divacore/DIVACompassSensor.h"
#include "divacore/DIVACoroutine.h"
#include "divacore/DIVADataBuffer.h"
#include "divacore/DIVADataBufferStream.h"
#include "divacore/DIVADataIOAction.h"
#include "divacore/DIVADebugLines.h"
#include "divacore/DIVADeckRemapper.h"
#include "divacore/DIVADeserializer.h"
#include "divacore/DIVADraw.h"
#include "divacore/DIVAEaseDriver.h"
#include "divacore/DIVAEaseType.h"
#include "divacore/DIVAEnvironment.h"
#include "divacore/DIVAFileStream.h"
#include "divacore/DIVAFileSystem.h"
#include "divacore/DIVAFont.h"
#include "divacore/DIVAFoo.h"
#include "divacore/DIVAFooMgr.h"
#include "divacore/DIVAFrameBuffer.h"
#include "divacore/DIVAFreeTypeFontReader.h"
#include "divacore/DIVAGfxDevice.h"
#include "divacore/DIVAGfxQuad2D.h"
#include "divacore/DIVAGfxQuadDeck2D.h"
#include "divacore/DIVAGfxQuadListDeck2D.h"
#include "divacore/DIVAGlyphCache.h"
#include "divacore/DIVAGrid.h"
#include "divacore/DIVAGridDeck2D.h"
#include "divacore/DIVAGridPathGraph.h"
#include "divacore/DIVAGridSpace.h"
#include "divacore/DIVAHashWriter.h"
#include "divacore/DIVAHttpTaskCurl.h"
#include "divacore/DIVAImage.h"
#include "divacore/DIVAImageTexture.h"
#include "divacore/DIVAIndexBuffer.h"
#include "divacore/DIVAInputDevice.h"
#include "divacore/DIVAInputMgr.h"
#include "divacore/DIVAJoystickSensor.h"
#include "divacore/DIVAJsonParser.h"
#include "divacore/DIVAKeyboardSensor.h"
#include "divacore/DIVALayer.h"
#include "divacore/DIVALayerBridge.h"
#include "divacore/DIVALocationSensor.h"
#include "divacore/DIVALogMgr.h"
#include "divacore/DIVAMemStream.h"
#include "divacore/DIVAMesh.h"
#include "divacore/DIVAMotionSensor.h"
#include "divacore/DIVAMultiTexture.h"
#include "divacore/DIVAParser.h"
#include "divacore/DIVAParticleCallbackPlugin.h"
#include "divacore/DIVAParticleDistanceEmitter.h"
#include "divacore/DIVAParticleForce.h"
#include "divacore/DIVAParticlePexPlugin.h"
#include "divacore/DIVAParticleScript.h"
#include "divacore/DIVAParticleState.h"
#include "divacore/DIVAParticleSystem.h"
#include "divacore/DIVAParticleTimedEmitter.h"
#include "divacore/DIVAPathFinder.h"
#include "divacore/DIVAPathTerrainDeck.h"
#include "divacore/DIVAPointerSensor.h"
#include "divacore/DIVAProp.h"
#include "divacore/DIVARenderMgr.h"
#include "divacore/DIVAScissorRect.h"
#include "divacore/DIVAScriptDeck.h"
#include "divacore/DIVAScriptNode.h"
#include "divacore/DIVASerializer.h"
#include "divacore/DIVAShader.h"
#include "divacore/DIVAShaderMgr.h"
#include "divacore/DIVASim.h"
#include "divacore/DIVAStaticGlyphCache.h"
#include "divacore/DIVAStreamReader.h"
#include "divacore/DIVAStreamWriter.h"
#include "divacore/DIVAStretchPatch2D.h"
#include "divacore/DIVASurfaceDeck2D.h"
#include "divacore/DIVATextBox.h"
#include "divacore/DIVATextBundle.h"
#include "divacore/DIVATextStyle.h"
#include "divacore/DIVATexture.h"
#include "divacore/DIVATileDeck2D.h"
#include "divacore/DIVATimer.h"
#include "divacore/DIVATouchSensor.h"
#include "divacore/DIVATransform.h"
#include "divacore/DIVAVertexBuffer.h"
#include "divacore/DIVAVertexFormat.h"
#include "divacore/DIVAViewport.h"
#include "divacore/DIVAWheelSensor.h"
#include "divacore/DIVAXmlParser.h"
#include "divacore/HttpTransferManager.h"
#include "divacore/NodeUpdateList.h"
#include "divacore/ScriptRuntime.h"
#include "divacore/VertexFormatPresets.h"
#include "qorv/QORVAchievements.h"
#include "qorv/QORVAnim.h"
#include "qorv/QORVAnimBuild.h"
#include "qorv/QORVAnimDef.h"
#include "qorv/QORVAnimDefX.h"
#include "qorv/QORVAnimX.h"
#include "qorv/QORVBitMatrix.h"
#include "qorv/QORVDynamicTexture.h"
#include "qorv/QORVFullscreenProp.h"
#include "qorv/QORVMesh.h"
#include "qorv/QORVMetric.h"
#include "qorv/QORVModel.h"
#include "qorv/QORVPersistentStorage.h"
#include "qorv/QORVPostProcess.h"
#include "qorv/QORVProfiler.h"
#include "qorv/QORVRenderGroup.h"
#include "qorv/QORVRenderTarget.h"
#include "qorv/QORVResource.h"
#include "qorv/QORVResourceMgr.h"
#include "qorv/QORVShaderUniforms.h"
#include "qorv/QORVShadowMap.h"
#include "qorv/QORVSightMap.h"
#include "qorv/QORVSteamWorkshop.h"
#include "qorv/QORVTextModule.h"
#include "qorv/QORVTexture.h"
#include "qorv/QORVTheoraDeck.h"
#include "qorv/QORVTriangulator2D.h"

namespace {

// Gets or creates the factory holder for T through the current registry and publishes it; it takes
// no registry argument, so it depends on SetCurrent having run.
template <class T>
void PublishFactory()
{
    RegistryGetOrCreate<FactoryClassHolder<T>>()->Publish();
}

// Same as PublishFactory, but for the holder that exposes T as a single shared instance.
template <class T>
void PublishSingleton()
{
    RegistryGetOrCreate<SingletonClassHolder<T>>()->Publish();
}

}  // namespace

// The order of creation fixes, for the whole process, the registry indices of
// these types, and so the order in which a context releases them.
void RegisterScriptClasses(GlobalsRegistry* registry)
{
    // Comes first so that every later call that takes no registry argument, including the publish
    // helpers, acts on this registry.
    GlobalsRegistry::SetCurrent(registry);

    // Creation order starts here; moving a line changes that type's index and so where it falls in
    // the context's release order.
    GlobalsRegistry::GetOrCreate<QORVProfiler>(registry);
    // ScriptRuntime has to exist before the lookup that opens it; until it is in the registry,
    // both emitters' RaiseEvent return without calling a listener.
    GlobalsRegistry::GetOrCreate<ScriptRuntime>(registry);
    GlobalsRegistry::GetOrCreate<DIVALogMgr>(registry);
    GlobalsRegistry::GetOrCreate<DIVAGfxDevice>(registry);
    GlobalsRegistry::GetOrCreate<HttpTransferManager>(registry);
    GlobalsRegistry::GetOrCreate<DIVAXmlParser>(registry);
    // DIVAActionMgr is created before DIVASim, whose RunFrame looks it up in the registry and
    // skips the update when it is absent.
    GlobalsRegistry::GetOrCreate<DIVAActionMgr>(registry);
    GlobalsRegistry::GetOrCreate<DIVAInputMgr>(registry);
    GlobalsRegistry::GetOrCreate<NodeUpdateList>(registry);
    GlobalsRegistry::GetOrCreate<VertexFormatPresets>(registry);
    GlobalsRegistry::GetOrCreate<DIVAShaderMgr>(registry);
    GlobalsRegistry::GetOrCreate<DIVADraw>(registry);
    GlobalsRegistry::GetOrCreate<DIVADebugLines>(registry);
    // DIVASim is created after every singleton it may touch; DIVARenderMgr is the only one created
    // after it.
    GlobalsRegistry::GetOrCreate<DIVASim>(registry);
    GlobalsRegistry::GetOrCreate<DIVARenderMgr>(registry);

    // The lookup result is used without a null check; it relies on the ScriptRuntime created above
    // in this same registry.
    ScriptRuntime* runtime = Registry<ScriptRuntime>();
    // Open runs before OpenLibraries, and both run before the default log messages are registered
    // and before any class is published.
    runtime->Open();
    runtime->OpenLibraries();
    RegisterDefaultLogMessages();

    // Publishing starts only once the runtime is open; the holder for each type is created on its
    // first publish call.
    PublishFactory<DIVAAction>();
    PublishSingleton<DIVAActionMgr>();
    PublishFactory<DIVAAnim>();
    PublishFactory<DIVAAnimCurve>();
    PublishFactory<DIVAAnimCurveQuat>();
    PublishFactory<DIVAAnimCurveVec>();
    PublishFactory<DIVABitmapFontReader>();
    PublishFactory<DIVABoundsDeck>();
    PublishFactory<DIVAButtonSensor>();
    PublishFactory<DIVACamera>();
    PublishFactory<DIVACameraAnchor2D>();
    PublishFactory<DIVACameraFitter2D>();
    PublishFactory<DIVAColor>();
    PublishFactory<DIVACompassSensor>();
    PublishFactory<DIVACoroutine>();
    PublishFactory<DIVADataBuffer>();
    PublishFactory<DIVADataBufferStream>();
    PublishFactory<DIVADataIOAction>();
    // DIVADebugLines and DIVADraw were created above as singletons and are published as
    // singletons; other singleton classes such as DIVAEnvironment and DIVAFileSystem are published
    // without being created here.
    PublishSingleton<DIVADebugLines>();
    PublishFactory<DIVADeckRemapper>();
    PublishFactory<DIVADeserializer>();
    PublishSingleton<DIVADraw>();
    // Publish order here is not strictly alphabetical: DIVAGlyphCache sits between DIVADraw and
    // DIVAEnvironment, and DIVAGridSpace comes before DIVAGridPathGraph.
    PublishFactory<DIVAGlyphCache>();
    PublishSingleton<DIVAEnvironment>();
    PublishFactory<DIVAEaseDriver>();
    PublishSingleton<DIVAEaseType>();
    // DIVAFileStream brings only the script methods of ScriptableStream, since its own
    // RegisterScriptMethods forwards to that base alone.
    PublishFactory<DIVAFileStream>();
    PublishSingleton<DIVAFileSystem>();
    PublishFactory<DIVAFoo>();
    PublishSingleton<DIVAFooMgr>();
    PublishFactory<DIVAFont>();
    PublishFactory<DIVAFrameBuffer>();
    PublishSingleton<DIVAGfxDevice>();
    PublishFactory<DIVAGfxQuad2D>();
    PublishFactory<DIVAGfxQuadDeck2D>();
    PublishFactory<DIVAGfxQuadListDeck2D>();
    PublishFactory<DIVAGrid>();
    PublishFactory<DIVAGridDeck2D>();
    PublishFactory<DIVAGridSpace>();
    PublishFactory<DIVAGridPathGraph>();
    PublishFactory<DIVAHashWriter>();
    PublishFactory<DIVAImage>();
    PublishFactory<DIVAImageTexture>();
    PublishFactory<DIVAIndexBuffer>();
    PublishFactory<DIVAInputDevice>();
    PublishSingleton<DIVAInputMgr>();
    PublishFactory<DIVAJoystickSensor>();
    PublishSingleton<DIVAJsonParser>();
    PublishFactory<DIVAKeyboardSensor>();
    PublishFactory<DIVALayer>();
    PublishFactory<DIVALayerBridge>();
    PublishFactory<DIVALocationSensor>();
    PublishSingleton<DIVALogMgr>();
    PublishFactory<DIVAMemStream>();
    PublishFactory<DIVAMesh>();
    PublishFactory<DIVAMotionSensor>();
    PublishFactory<DIVAMultiTexture>();
    PublishFactory<DIVAParser>();
    PublishFactory<DIVAParticleCallbackPlugin>();
    PublishFactory<DIVAParticleDistanceEmitter>();
    PublishFactory<DIVAParticleForce>();
    PublishFactory<DIVAParticlePexPlugin>();
    PublishFactory<DIVAParticleScript>();
    PublishFactory<DIVAParticleState>();
    PublishFactory<DIVAParticleSystem>();
    PublishFactory<DIVAParticleTimedEmitter>();
    PublishFactory<DIVAPathFinder>();
    PublishFactory<DIVAPathTerrainDeck>();
    PublishFactory<DIVAPointerSensor>();
    PublishFactory<DIVAProp>();
    PublishSingleton<DIVARenderMgr>();
    PublishFactory<DIVAScissorRect>();
    PublishFactory<DIVAScriptDeck>();
    PublishFactory<DIVAScriptNode>();
    PublishFactory<DIVASerializer>();
    PublishFactory<DIVAShader>();
    PublishSingleton<DIVAShaderMgr>();
    // DIVASim, created above, is published as a singleton; its own setListener looks it up again
    // in the registry at each call and does nothing when it is absent.
    PublishSingleton<DIVASim>();
    PublishFactory<DIVAStaticGlyphCache>();
    PublishFactory<DIVAStreamReader>();
    PublishFactory<DIVAStreamWriter>();
    PublishFactory<DIVAStretchPatch2D>();
    PublishFactory<DIVASurfaceDeck2D>();
    PublishFactory<DIVATextBundle>();
    PublishFactory<DIVATextBox>();
    PublishFactory<DIVATextStyle>();
    PublishFactory<DIVATexture>();
    PublishFactory<DIVATileDeck2D>();
    PublishFactory<DIVATimer>();
    PublishFactory<DIVATouchSensor>();
    PublishFactory<DIVATransform>();
    PublishFactory<DIVAVertexBuffer>();
    PublishFactory<DIVAVertexFormat>();
    PublishFactory<DIVAViewport>();
    PublishFactory<DIVAWheelSensor>();
    PublishSingleton<DIVAXmlParser>();
    // The FreeType font reader and the HTTP task come after the alphabetical DIVA block, followed
    // by the QORV classes.
    PublishFactory<DIVAFreeTypeFontReader>();
    PublishFactory<DIVAHttpTaskCurl>();
    // QORV classes start with the resource manager singleton, then the resource factory, before
    // the remaining QORV types.
    PublishSingleton<QORVResourceMgr>();
    PublishFactory<QORVResource>();
    // QORVProfiler, the first object created in the registry above, is published only here, well
    // after the other singletons.
    PublishSingleton<QORVProfiler>();
    PublishFactory<QORVAnimBuild>();
    PublishFactory<QORVAnimDef>();
    PublishFactory<QORVAnim>();
    PublishFactory<QORVAnimX>();
    PublishFactory<QORVAnimDefX>();
    PublishFactory<QORVMesh>();
    PublishFactory<QORVTexture>();
    PublishFactory<QORVTriangulator2D>();
    PublishFactory<QORVModel>();
    PublishFactory<QORVSightMap>();
    PublishFactory<QORVBitMatrix>();
    PublishFactory<QORVTextModule>();
    PublishFactory<QORVRenderTarget>();
    PublishFactory<QORVRenderGroup>();
    PublishFactory<QORVPostProcess>();
    PublishFactory<QORVMetric>();
    // Among the QORV classes, persistent storage, achievements and workshop are published as
    // singletons and the rest as factories.
    PublishSingleton<QORVPersistentStorage>();
    PublishFactory<QORVShaderUniforms>();
    PublishFactory<QORVShadowMap>();
    PublishFactory<QORVTheoraDeck>();
    PublishFactory<QORVDynamicTexture>();
    PublishFactory<QORVFullscreenProp>();
    PublishSingleton<QORVAchievements>();
    PublishSingleton<QORVSteamWorkshop>();
}
