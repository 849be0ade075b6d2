#include "edit/PhotoLookupFilter.h"

#include "edit/ResourceImage.h"
#include "edit/UserFilter.h"

std::shared_ptr<PhotoLookupFilter> PhotoLookupFilter::initWithIndex(int index)
{
    auto group = std::make_shared<PhotoLookupFilter>();
    group->m_lookup = std::make_shared<gpu::LookupStage>();
    group->addStage(group->m_lookup);
    group->setInitialStages({group->m_lookup});
    group->setTerminalStage(group->m_lookup);
    group->loadTable(index);
    return group;
}

void PhotoLookupFilter::changeFilter(int index)
{
    loadTable(index);
}

void PhotoLookupFilter::processImage()
{
    if (m_lookupImageSource)
        m_lookupImageSource->processImage();
}

void PhotoLookupFilter::loadTable(int index)
{
    if (m_lookupImageSource)
        m_lookupImageSource->removeAllTargets();
    m_index = index;
    const QImage table = tableImage(index);
    m_lookupImageSource = gpu::StillImageSource::create(table);
    // The table always feeds the lookup stage's second input, whatever was connected before.
    m_lookupImageSource->addTarget(m_lookup, 1);
    m_lookupImageSource->processImage();
}

QImage PhotoLookupFilter::tableImage(int index)
{
    if (index >= UserFilterCatalog::kFirstIndex) {
        const QImage user = UserFilterCatalog::shared().table(index);
        // A filter of the user's that is gone (file removed behind our back)
        // shows the photo as it is rather than nothing.
        return user.isNull() ? resourceImage(QStringLiteral("lookup0.png")) : user;
    }
    return resourceImage(QStringLiteral("lookup%1.png").arg(index));
}
