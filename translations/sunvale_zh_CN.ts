<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>Sunvale</name>
    <message>
        <source>"%1" is not a finite number.</source>
        <translation>“%1”不是有限的数字。</translation>
    </message>
    <message>
        <source>"%1" is not a number.</source>
        <translation>“%1”不是数字。</translation>
    </message>
    <message>
        <source>%1 could not be created. Make it yourself and copy your font files there.</source>
        <translation>无法创建 %1。请自行创建该文件夹，并将字体文件复制到其中。</translation>
    </message>
    <message>
        <source>%1 could not be started.</source>
        <translation>无法启动 %1。</translation>
    </message>
    <message>
        <source>%1 is not available on this computer.</source>
        <translation>%1 在这台电脑上不可用。</translation>
    </message>
    <message>
        <source>%1 needs three numbers.</source>
        <translation>%1 需要三个数字。</translation>
    </message>
    <message>
        <source>1. Open the fonts folder with the button above, or find it in your file manager.

2. Copy or drag "***.ttf" or "***.otf" font files into it; folders inside it are searched too.

-&gt;Restart "Sunvale"

Your fonts are then listed under My Fonts.</source>
        <translation>1. 用上方的按钮打开字体文件夹，或在文件管理器中找到它。

2. 将“***.ttf”或“***.otf”字体文件复制或拖入其中；其中的子文件夹也会被搜索。

-&gt;重新启动“Sunvale”

之后你的字体会列在“我的字体”中。</translation>
    </message>
    <message>
        <source>Accept the crop, or an alert's default button</source>
        <translation>确认裁剪，或按下提示框的默认按钮</translation>
    </message>
    <message>
        <source>Albums</source>
        <translation>相册</translation>
    </message>
    <message>
        <source>Alert</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>All</source>
        <translation>全部</translation>
    </message>
    <message>
        <source>Angle</source>
        <translation>角度</translation>
    </message>
    <message>
        <source>Aqua</source>
        <translation>水蓝</translation>
    </message>
    <message>
        <source>Arrow keys</source>
        <translation>方向键</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>返回</translation>
    </message>
    <message>
        <source>Bronze</source>
        <translation>古铜</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Cancel the crop, the picker, the text panel or an alert</source>
        <translation>取消裁剪、照片选择、文字面板或提示框</translation>
    </message>
    <message>
        <source>Canceled!</source>
        <translation>已取消！</translation>
    </message>
    <message>
        <source>Clarify</source>
        <translation>清晰</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Collages in a few taps</source>
        <translation>轻点几下即可拼图</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>颜色</translation>
    </message>
    <message>
        <source>Colour tables</source>
        <translation>颜色查找表</translation>
    </message>
    <message>
        <source>Copied!</source>
        <translation>已复制！</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>复制</translation>
    </message>
    <message>
        <source>Created by #Sunvale#</source>
        <translation>由 #Sunvale# 制作</translation>
    </message>
    <message>
        <source>Crop</source>
        <translation>裁剪</translation>
    </message>
    <message>
        <source>Ctrl+O</source>
        <translation>Ctrl+O</translation>
    </message>
    <message>
        <source>Ctrl+Q, Ctrl+W</source>
        <translation>Ctrl+Q, Ctrl+W</translation>
    </message>
    <message>
        <source>Ctrl+S, Ctrl+C, Ctrl+P</source>
        <translation>Ctrl+S、Ctrl+C、Ctrl+P</translation>
    </message>
    <message>
        <source>Ctrl+Shift+Z, Ctrl+Y</source>
        <translation>Ctrl+Shift+Z, Ctrl+Y</translation>
    </message>
    <message>
        <source>Ctrl+Z</source>
        <translation>Ctrl+Z</translation>
    </message>
    <message>
        <source>DOMAIN_MIN must be below DOMAIN_MAX in every channel.</source>
        <translation>每个通道的 DOMAIN_MIN 都必须小于 DOMAIN_MAX。</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Dusk</source>
        <translation>黄昏</translation>
    </message>
    <message>
        <source>Edit Text</source>
        <translation>编辑文字</translation>
    </message>
    <message>
        <source>Effects</source>
        <translation>效果</translation>
    </message>
    <message>
        <source>Elegant</source>
        <translation>优雅</translation>
    </message>
    <message>
        <source>Escape</source>
        <translation>Escape</translation>
    </message>
    <message>
        <source>F1, ?</source>
        <translation>F1, ?</translation>
    </message>
    <message>
        <source>Facebook</source>
        <translation>Facebook</translation>
    </message>
    <message>
        <source>Faded</source>
        <translation>褪色</translation>
    </message>
    <message>
        <source>Failed!</source>
        <translation>失败！</translation>
    </message>
    <message>
        <source>Fashion</source>
        <translation>时尚</translation>
    </message>
    <message>
        <source>Film</source>
        <translation>胶片</translation>
    </message>
    <message>
        <source>Filters</source>
        <translation>滤镜</translation>
    </message>
    <message>
        <source>Fonts Preview</source>
        <translation>字体预览</translation>
    </message>
    <message>
        <source>Frames and borders for your photos</source>
        <translation>为照片添加相框和边框</translation>
    </message>
    <message>
        <source>Fresh</source>
        <translation>清新</translation>
    </message>
    <message>
        <source>Haze</source>
        <translation>薄雾</translation>
    </message>
    <message>
        <source>Holiday</source>
        <translation>假日</translation>
    </message>
    <message>
        <source>How To Install Fonts</source>
        <translation>如何安装字体</translation>
    </message>
    <message>
        <source>Hue</source>
        <translation>色调</translation>
    </message>
    <message>
        <source>IceBlue</source>
        <translation>冰蓝</translation>
    </message>
    <message>
        <source>Import</source>
        <translation>导入</translation>
    </message>
    <message>
        <source>Import Filter</source>
        <translation>导入滤镜</translation>
    </message>
    <message>
        <source>Instagram</source>
        <translation>Instagram</translation>
    </message>
    <message>
        <source>Keys</source>
        <translation>快捷键</translation>
    </message>
    <message>
        <source>LUT_3D_INPUT_RANGE needs two numbers.</source>
        <translation>LUT_3D_INPUT_RANGE 需要两个数字。</translation>
    </message>
    <message>
        <source>LUT_3D_SIZE %1 is outside %2 to %3.</source>
        <translation>LUT_3D_SIZE %1 超出 %2 到 %3 的范围。</translation>
    </message>
    <message>
        <source>LUT_3D_SIZE is given twice.</source>
        <translation>LUT_3D_SIZE 出现了两次。</translation>
    </message>
    <message>
        <source>LUT_3D_SIZE needs one whole number.</source>
        <translation>LUT_3D_SIZE 需要一个整数。</translation>
    </message>
    <message>
        <source>Laguna</source>
        <translation>泻湖</translation>
    </message>
    <message>
        <source>Line %1: %2</source>
        <translation>第 %1 行：%2</translation>
    </message>
    <message>
        <source>Loading...</source>
        <translation>正在载入…</translation>
    </message>
    <message>
        <source>Mail</source>
        <translation>邮件</translation>
    </message>
    <message>
        <source>Memory</source>
        <translation>回忆</translation>
    </message>
    <message>
        <source>Mild</source>
        <translation>柔和</translation>
    </message>
    <message>
        <source>Moments</source>
        <translation>朋友圈</translation>
    </message>
    <message>
        <source>Move between the console's controls</source>
        <translation>在面板的控件之间移动</translation>
    </message>
    <message>
        <source>Move the selected caption by a point (with Shift: ten)</source>
        <translation>将选中的文字移动一个点（按住 Shift：十个点）</translation>
    </message>
    <message>
        <source>My Fonts</source>
        <translation>我的字体</translation>
    </message>
    <message>
        <source>No Photos</source>
        <translation>没有照片</translation>
    </message>
    <message>
        <source>No camera found. Pick a photo to start.</source>
        <translation>未找到相机。请选择一张照片开始。</translation>
    </message>
    <message>
        <source>No camera is available.</source>
        <translation>没有可用的相机。</translation>
    </message>
    <message>
        <source>No compatible apps installed</source>
        <translation>未安装兼容的应用</translation>
    </message>
    <message>
        <source>No file manager opened %1. Open it yourself and copy your font files there.</source>
        <translation>没有文件管理器打开 %1。请自行打开，并将字体文件复制到其中。</translation>
    </message>
    <message>
        <source>No mail application is set up on this computer.</source>
        <translation>这台电脑上没有设置邮件应用。</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Opacity</source>
        <translation>不透明度</translation>
    </message>
    <message>
        <source>Open File…</source>
        <translation>打开文件…</translation>
    </message>
    <message>
        <source>Open Fonts Folder</source>
        <translation>打开字体文件夹</translation>
    </message>
    <message>
        <source>Open In...</source>
        <translation>用其他应用打开...</translation>
    </message>
    <message>
        <source>Open Photo</source>
        <translation>打开照片</translation>
    </message>
    <message>
        <source>Open a photo</source>
        <translation>打开照片</translation>
    </message>
    <message>
        <source>Original</source>
        <translation>原图</translation>
    </message>
    <message>
        <source>Our Other Apps</source>
        <translation>我们的其他应用</translation>
    </message>
    <message>
        <source>Photos</source>
        <translation>照片</translation>
    </message>
    <message>
        <source>Pictures</source>
        <translation>图片</translation>
    </message>
    <message>
        <source>Pop</source>
        <translation>流行</translation>
    </message>
    <message>
        <source>Press the control in the ring; arrow keys move a slider</source>
        <translation>按下框选的控件；方向键移动滑块</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>打印</translation>
    </message>
    <message>
        <source>Processing...</source>
        <translation>正在处理…</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>退出</translation>
    </message>
    <message>
        <source>Rate/Review</source>
        <translation>评分</translation>
    </message>
    <message>
        <source>Rate/review in App Store</source>
        <translation>在 App Store 中评分</translation>
    </message>
    <message>
        <source>Recent</source>
        <translation>最近</translation>
    </message>
    <message>
        <source>Recommended</source>
        <translation>推荐</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>重做</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>Remove the filter “%1”?</source>
        <translation>删除滤镜“%1”？</translation>
    </message>
    <message>
        <source>Remove the selected caption</source>
        <translation>删除选中的文字</translation>
    </message>
    <message>
        <source>Return</source>
        <translation>Return</translation>
    </message>
    <message>
        <source>Save &amp; Share</source>
        <translation>保存与分享</translation>
    </message>
    <message>
        <source>Save the picture to the album, copy it, print it</source>
        <translation>将图片保存到相册、复制、打印</translation>
    </message>
    <message>
        <source>Saved!</source>
        <translation>已保存！</translation>
    </message>
    <message>
        <source>Saving...</source>
        <translation>正在保存...</translation>
    </message>
    <message>
        <source>Sent!</source>
        <translation>已发送！</translation>
    </message>
    <message>
        <source>Sepia</source>
        <translation>棕褐</translation>
    </message>
    <message>
        <source>Share</source>
        <translation>分享</translation>
    </message>
    <message>
        <source>Shared!</source>
        <translation>已分享！</translation>
    </message>
    <message>
        <source>Show or hide this list</source>
        <translation>显示或隐藏此列表</translation>
    </message>
    <message>
        <source>Show the photo without light and filter</source>
        <translation>显示不带光效和滤镜的照片</translation>
    </message>
    <message>
        <source>Space, Return</source>
        <translation>Space, Return</translation>
    </message>
    <message>
        <source>Stickers and funny faces</source>
        <translation>贴纸和搞怪表情</translation>
    </message>
    <message>
        <source>Sunvale can set captions in your own fonts. Copy TrueType (.ttf) or OpenType (.otf) font files into the folder %1.

-&gt;The button below opens that folder in your file manager (it is made when it is missing).</source>
        <translation>Sunvale 可以用你自己的字体排版文字。请将 TrueType（.ttf）或 OpenType（.otf）字体文件复制到文件夹 %1 中。

-&gt;下方的按钮会在文件管理器中打开该文件夹（如不存在会先创建）。</translation>
    </message>
    <message>
        <source>Sweet</source>
        <translation>甜美</translation>
    </message>
    <message>
        <source>Tab, Shift+Tab</source>
        <translation>Tab, Shift+Tab</translation>
    </message>
    <message>
        <source>The file cannot be read.</source>
        <translation>无法读取该文件。</translation>
    </message>
    <message>
        <source>The file does not exist.</source>
        <translation>文件不存在。</translation>
    </message>
    <message>
        <source>The file has no LUT_3D_SIZE line; it is not a 3D colour table.</source>
        <translation>文件中没有 LUT_3D_SIZE 行；它不是 3D 颜色查找表。</translation>
    </message>
    <message>
        <source>The file is %1 MB; a colour table file may be at most %2 MB.</source>
        <translation>文件大小为 %1 MB；颜色查找表文件最大为 %2 MB。</translation>
    </message>
    <message>
        <source>The file is empty.</source>
        <translation>文件为空。</translation>
    </message>
    <message>
        <source>The file is neither a .cube table nor a picture.</source>
        <translation>该文件既不是 .cube 表，也不是图片。</translation>
    </message>
    <message>
        <source>The file is not a picture.</source>
        <translation>该文件不是图片。</translation>
    </message>
    <message>
        <source>The file is too large to be a recipe.</source>
        <translation>文件太大，不可能是配方。</translation>
    </message>
    <message>
        <source>The file is too large.</source>
        <translation>文件太大。</translation>
    </message>
    <message>
        <source>The filter cannot be saved in the filters folder.</source>
        <translation>无法将滤镜保存到滤镜文件夹。</translation>
    </message>
    <message>
        <source>The filter could not be imported.</source>
        <translation>无法导入该滤镜。</translation>
    </message>
    <message>
        <source>The filter could not be removed.</source>
        <translation>无法删除该滤镜。</translation>
    </message>
    <message>
        <source>The filters folder cannot be made.</source>
        <translation>无法创建滤镜文件夹。</translation>
    </message>
    <message>
        <source>The fonts folder can't be made.</source>
        <translation>无法创建字体文件夹。</translation>
    </message>
    <message>
        <source>The fonts folder can't be opened.</source>
        <translation>无法打开字体文件夹。</translation>
    </message>
    <message>
        <source>The original photo is no longer available. Please take or pick it again.</source>
        <translation>原始照片已不可用。请重新拍摄或选择。</translation>
    </message>
    <message>
        <source>The photo could not be opened.</source>
        <translation>无法打开该照片。</translation>
    </message>
    <message>
        <source>The photo could not be taken.</source>
        <translation>无法拍摄照片。</translation>
    </message>
    <message>
        <source>The picture cannot be decoded: %1</source>
        <translation>无法解码图片：%1</translation>
    </message>
    <message>
        <source>The picture could not be composed.</source>
        <translation>无法合成图片。</translation>
    </message>
    <message>
        <source>The picture could not be encoded.</source>
        <translation>无法编码图片。</translation>
    </message>
    <message>
        <source>The picture could not be prepared for mail.</source>
        <translation>无法为邮件准备图片。</translation>
    </message>
    <message>
        <source>The picture could not be prepared.</source>
        <translation>无法准备图片。</translation>
    </message>
    <message>
        <source>The picture could not be saved.</source>
        <translation>无法保存图片。</translation>
    </message>
    <message>
        <source>The picture could not be saved: the folder %1 cannot be written to.</source>
        <translation>无法保存图片：无法写入文件夹 %1。</translation>
    </message>
    <message>
        <source>The picture could not be saved: there is not enough space on the disk.</source>
        <translation>无法保存图片：磁盘空间不足。</translation>
    </message>
    <message>
        <source>The picture is %1 × %2 pixels; a Hald table is a square of 8, 27, 64, 125, 216, 343 or 512 pixels a side.</source>
        <translation>图片为 %1 × %2 像素；Hald 表是边长为 8、27、64、125、216、343 或 512 像素的正方形。</translation>
    </message>
    <message>
        <source>The picture is damaged or incomplete.</source>
        <translation>图片已损坏或不完整。</translation>
    </message>
    <message>
        <source>The picture is too large.</source>
        <translation>图片太大。</translation>
    </message>
    <message>
        <source>The picture is too large: %1 megapixels, the limit is %2.</source>
        <translation>图片太大：%1 百万像素，上限为 %2。</translation>
    </message>
    <message>
        <source>The picture was saved, but its recipe could not be written: %1</source>
        <translation>图片已保存，但无法写入其配方：%1</translation>
    </message>
    <message>
        <source>The recipe could not be written to %1.</source>
        <translation>无法将配方写入 %1。</translation>
    </message>
    <message>
        <source>The table has %1 entries; LUT_3D_SIZE %2 needs %3.</source>
        <translation>表中有 %1 个条目；LUT_3D_SIZE %2 需要 %3 个。</translation>
    </message>
    <message>
        <source>There are already %1 filters of your own; remove one to add another.</source>
        <translation>已有 %1 个自定义滤镜；请先删除一个再添加。</translation>
    </message>
    <message>
        <source>There is a new version</source>
        <translation>有新版本</translation>
    </message>
    <message>
        <source>There is no picture to write a recipe for.</source>
        <translation>没有可写入配方的图片。</translation>
    </message>
    <message>
        <source>This photo can't be opened.</source>
        <translation>无法打开此照片。</translation>
    </message>
    <message>
        <source>This recipe can't be opened.</source>
        <translation>无法打开此配方。</translation>
    </message>
    <message>
        <source>Turn photos into paintings</source>
        <translation>把照片变成油画</translation>
    </message>
    <message>
        <source>Twitter</source>
        <translation>Twitter</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>撤销</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>更新</translation>
    </message>
    <message>
        <source>Violet</source>
        <translation>紫罗兰</translation>
    </message>
    <message>
        <source>Vivid</source>
        <translation>鲜艳</translation>
    </message>
    <message>
        <source>We really appreciate you taking the time to rate or write a review for Sunvale. Thank you!</source>
        <translation>非常感谢您抽出时间为 Sunvale 评分或撰写评价。谢谢！</translation>
    </message>
    <message>
        <source>WeChat could not be reached.</source>
        <translation>无法连接微信。</translation>
    </message>
    <message>
        <source>WeiXin</source>
        <translation>微信</translation>
    </message>
    <message>
        <source>Would you like to update to the latest version?</source>
        <translation>要更新到最新版本吗？</translation>
    </message>
    <message>
        <source>Your Fonts</source>
        <translation>你的字体</translation>
    </message>
    <message>
        <source>\ held, or middle button held on the picture</source>
        <translation>按住 \，或在图片上按住鼠标中键</translation>
    </message>
    <message>
        <source>an entry needs three numbers, found %1.</source>
        <translation>每个条目需要三个数字，实际为 %1 个。</translation>
    </message>
    <message>
        <source>more entries than LUT_3D_SIZE %1 allows (%2).</source>
        <translation>条目数超过 LUT_3D_SIZE %1 允许的数量（%2）。</translation>
    </message>
    <message>
        <source>the keyword %1 comes after the table's entries.</source>
        <translation>关键字 %1 出现在表的条目之后。</translation>
    </message>
    <message>
        <source>the table's entries begin before its LUT_3D_SIZE line.</source>
        <translation>表的条目在 LUT_3D_SIZE 行之前开始。</translation>
    </message>
    <message>
        <source>the value %1 is outside 0 to 1.</source>
        <translation>数值 %1 超出 0 到 1 的范围。</translation>
    </message>
    <message>
        <source>this is a 1D table (LUT_1D_SIZE); only 3D tables can be used as a filter.</source>
        <translation>这是一维表（LUT_1D_SIZE）；只有 3D 表可以用作滤镜。</translation>
    </message>
</context>
</TS>
