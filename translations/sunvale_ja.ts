<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja" sourcelanguage="en">
<context>
    <name>Sunvale</name>
    <message>
        <source>"%1" is not a finite number.</source>
        <translation>「%1」は有限の数値ではありません。</translation>
    </message>
    <message>
        <source>"%1" is not a number.</source>
        <translation>「%1」は数値ではありません。</translation>
    </message>
    <message>
        <source>%1 could not be created. Make it yourself and copy your font files there.</source>
        <translation>%1 を作成できませんでした。自分でフォルダーを作成し、フォントファイルをコピーしてください。</translation>
    </message>
    <message>
        <source>%1 could not be started.</source>
        <translation>%1 を起動できませんでした。</translation>
    </message>
    <message>
        <source>%1 is not available on this computer.</source>
        <translation>%1 はこのコンピューターでは使用できません。</translation>
    </message>
    <message>
        <source>%1 needs three numbers.</source>
        <translation>%1 には数値が3つ必要です。</translation>
    </message>
    <message>
        <source>1. Open the fonts folder with the button above, or find it in your file manager.

2. Copy or drag "***.ttf" or "***.otf" font files into it; folders inside it are searched too.

-&gt;Restart "Sunvale"

Your fonts are then listed under My Fonts.</source>
        <translation>1. 上のボタンでフォントフォルダーを開くか、ファイルマネージャーで見つけてください。

2. 「***.ttf」または「***.otf」のフォントファイルをそこへコピーまたはドラッグします。中のフォルダーも検索されます。

-&gt;「Sunvale」を再起動

フォントは「マイフォント」に表示されます。</translation>
    </message>
    <message>
        <source>Accept the crop, or an alert's default button</source>
        <translation>切り抜きを確定、またはアラートの既定のボタン</translation>
    </message>
    <message>
        <source>Albums</source>
        <translation>アルバム</translation>
    </message>
    <message>
        <source>Alert</source>
        <translation>お知らせ</translation>
    </message>
    <message>
        <source>All</source>
        <translation>すべて</translation>
    </message>
    <message>
        <source>Angle</source>
        <translation>角度</translation>
    </message>
    <message>
        <source>Aqua</source>
        <translation>アクア</translation>
    </message>
    <message>
        <source>Arrow keys</source>
        <translation>矢印キー</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>戻る</translation>
    </message>
    <message>
        <source>Bronze</source>
        <translation>ブロンズ</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>Cancel the crop, the picker, the text panel or an alert</source>
        <translation>切り抜き、写真の選択、テキストパネル、アラートをキャンセル</translation>
    </message>
    <message>
        <source>Canceled!</source>
        <translation>キャンセルしました</translation>
    </message>
    <message>
        <source>Clarify</source>
        <translation>クリア</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>閉じる</translation>
    </message>
    <message>
        <source>Collages in a few taps</source>
        <translation>数タップでコラージュ</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>カラー</translation>
    </message>
    <message>
        <source>Colour tables</source>
        <translation>カラーテーブル</translation>
    </message>
    <message>
        <source>Copied!</source>
        <translation>コピーしました！</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>コピー</translation>
    </message>
    <message>
        <source>Created by #Sunvale#</source>
        <translation>#Sunvale# で作成</translation>
    </message>
    <message>
        <source>Crop</source>
        <translation>切り抜き</translation>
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
        <translation>どのチャンネルでも DOMAIN_MIN は DOMAIN_MAX より小さくなければなりません。</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Dusk</source>
        <translation>夕暮れ</translation>
    </message>
    <message>
        <source>Edit Text</source>
        <translation>テキストを編集</translation>
    </message>
    <message>
        <source>Effects</source>
        <translation>エフェクト</translation>
    </message>
    <message>
        <source>Elegant</source>
        <translation>エレガント</translation>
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
        <translation>色あせ</translation>
    </message>
    <message>
        <source>Failed!</source>
        <translation>失敗しました</translation>
    </message>
    <message>
        <source>Fashion</source>
        <translation>ファッション</translation>
    </message>
    <message>
        <source>Film</source>
        <translation>フィルム</translation>
    </message>
    <message>
        <source>Filters</source>
        <translation>フィルター</translation>
    </message>
    <message>
        <source>Fonts Preview</source>
        <translation>フォントプレビュー</translation>
    </message>
    <message>
        <source>Frames and borders for your photos</source>
        <translation>写真にフレームと縁取りを</translation>
    </message>
    <message>
        <source>Fresh</source>
        <translation>フレッシュ</translation>
    </message>
    <message>
        <source>Haze</source>
        <translation>もや</translation>
    </message>
    <message>
        <source>Holiday</source>
        <translation>ホリデー</translation>
    </message>
    <message>
        <source>How To Install Fonts</source>
        <translation>フォントのインストール方法</translation>
    </message>
    <message>
        <source>Hue</source>
        <translation>色相</translation>
    </message>
    <message>
        <source>IceBlue</source>
        <translation>アイスブルー</translation>
    </message>
    <message>
        <source>Import</source>
        <translation>読み込む</translation>
    </message>
    <message>
        <source>Import Filter</source>
        <translation>フィルターを読み込む</translation>
    </message>
    <message>
        <source>Instagram</source>
        <translation>Instagram</translation>
    </message>
    <message>
        <source>Keys</source>
        <translation>キー操作</translation>
    </message>
    <message>
        <source>LUT_3D_INPUT_RANGE needs two numbers.</source>
        <translation>LUT_3D_INPUT_RANGE には数値が2つ必要です。</translation>
    </message>
    <message>
        <source>LUT_3D_SIZE %1 is outside %2 to %3.</source>
        <translation>LUT_3D_SIZE %1 が %2～%3 の範囲外です。</translation>
    </message>
    <message>
        <source>LUT_3D_SIZE is given twice.</source>
        <translation>LUT_3D_SIZE が2回指定されています。</translation>
    </message>
    <message>
        <source>LUT_3D_SIZE needs one whole number.</source>
        <translation>LUT_3D_SIZE には整数が1つ必要です。</translation>
    </message>
    <message>
        <source>Laguna</source>
        <translation>ラグーン</translation>
    </message>
    <message>
        <source>Line %1: %2</source>
        <translation>%1 行目: %2</translation>
    </message>
    <message>
        <source>Loading...</source>
        <translation>読み込み中…</translation>
    </message>
    <message>
        <source>Mail</source>
        <translation>メール</translation>
    </message>
    <message>
        <source>Memory</source>
        <translation>メモリー</translation>
    </message>
    <message>
        <source>Mild</source>
        <translation>マイルド</translation>
    </message>
    <message>
        <source>Moments</source>
        <translation>モーメンツ</translation>
    </message>
    <message>
        <source>Move between the console's controls</source>
        <translation>パネルのコントロール間を移動</translation>
    </message>
    <message>
        <source>Move the selected caption by a point (with Shift: ten)</source>
        <translation>選択したテキストを1ポイント移動（Shift で10ポイント）</translation>
    </message>
    <message>
        <source>My Fonts</source>
        <translation>マイフォント</translation>
    </message>
    <message>
        <source>No Photos</source>
        <translation>写真がありません</translation>
    </message>
    <message>
        <source>No camera found. Pick a photo to start.</source>
        <translation>カメラが見つかりません。写真を選んで始めましょう。</translation>
    </message>
    <message>
        <source>No camera is available.</source>
        <translation>使用できるカメラがありません。</translation>
    </message>
    <message>
        <source>No compatible apps installed</source>
        <translation>対応するアプリがインストールされていません</translation>
    </message>
    <message>
        <source>No file manager opened %1. Open it yourself and copy your font files there.</source>
        <translation>%1 を開けるファイルマネージャーがありません。自分で開いて、フォントファイルをコピーしてください。</translation>
    </message>
    <message>
        <source>No mail application is set up on this computer.</source>
        <translation>このコンピューターにはメールアプリが設定されていません。</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Opacity</source>
        <translation>不透明度</translation>
    </message>
    <message>
        <source>Open File…</source>
        <translation>ファイルを開く…</translation>
    </message>
    <message>
        <source>Open Fonts Folder</source>
        <translation>フォントフォルダーを開く</translation>
    </message>
    <message>
        <source>Open In...</source>
        <translation>ほかのアプリで開く...</translation>
    </message>
    <message>
        <source>Open Photo</source>
        <translation>写真を開く</translation>
    </message>
    <message>
        <source>Open a photo</source>
        <translation>写真を開く</translation>
    </message>
    <message>
        <source>Original</source>
        <translation>オリジナル</translation>
    </message>
    <message>
        <source>Our Other Apps</source>
        <translation>ほかのアプリ</translation>
    </message>
    <message>
        <source>Photos</source>
        <translation>写真</translation>
    </message>
    <message>
        <source>Pictures</source>
        <translation>画像</translation>
    </message>
    <message>
        <source>Pop</source>
        <translation>ポップ</translation>
    </message>
    <message>
        <source>Press the control in the ring; arrow keys move a slider</source>
        <translation>枠のコントロールを押す（矢印キーでスライダーを動かす）</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>プリント</translation>
    </message>
    <message>
        <source>Processing...</source>
        <translation>処理中…</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>終了</translation>
    </message>
    <message>
        <source>Rate/Review</source>
        <translation>評価する</translation>
    </message>
    <message>
        <source>Rate/review in App Store</source>
        <translation>App Store で評価</translation>
    </message>
    <message>
        <source>Recent</source>
        <translation>最近</translation>
    </message>
    <message>
        <source>Recommended</source>
        <translation>おすすめ</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>やり直す</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>削除</translation>
    </message>
    <message>
        <source>Remove the filter “%1”?</source>
        <translation>フィルター「%1」を削除しますか？</translation>
    </message>
    <message>
        <source>Remove the selected caption</source>
        <translation>選択したテキストを削除</translation>
    </message>
    <message>
        <source>Return</source>
        <translation>Return</translation>
    </message>
    <message>
        <source>Save &amp; Share</source>
        <translation>保存と共有</translation>
    </message>
    <message>
        <source>Save the picture to the album, copy it, print it</source>
        <translation>画像をアルバムに保存、コピー、プリント</translation>
    </message>
    <message>
        <source>Saved!</source>
        <translation>保存しました！</translation>
    </message>
    <message>
        <source>Saving...</source>
        <translation>保存中...</translation>
    </message>
    <message>
        <source>Sent!</source>
        <translation>送信しました！</translation>
    </message>
    <message>
        <source>Sepia</source>
        <translation>セピア</translation>
    </message>
    <message>
        <source>Share</source>
        <translation>共有</translation>
    </message>
    <message>
        <source>Shared!</source>
        <translation>共有しました</translation>
    </message>
    <message>
        <source>Show or hide this list</source>
        <translation>この一覧の表示／非表示</translation>
    </message>
    <message>
        <source>Show the photo without light and filter</source>
        <translation>ライトとフィルターなしで写真を表示</translation>
    </message>
    <message>
        <source>Space, Return</source>
        <translation>Space, Return</translation>
    </message>
    <message>
        <source>Stickers and funny faces</source>
        <translation>スタンプとおもしろ顔</translation>
    </message>
    <message>
        <source>Sunvale can set captions in your own fonts. Copy TrueType (.ttf) or OpenType (.otf) font files into the folder %1.

-&gt;The button below opens that folder in your file manager (it is made when it is missing).</source>
        <translation>Sunvale では自分のフォントでテキストを入れられます。TrueType（.ttf）または OpenType（.otf）のフォントファイルをフォルダー %1 にコピーしてください。

-&gt;下のボタンでそのフォルダーをファイルマネージャーで開きます（ない場合は作成されます）。</translation>
    </message>
    <message>
        <source>Sweet</source>
        <translation>スイート</translation>
    </message>
    <message>
        <source>Tab, Shift+Tab</source>
        <translation>Tab, Shift+Tab</translation>
    </message>
    <message>
        <source>The file cannot be read.</source>
        <translation>ファイルを読み込めません。</translation>
    </message>
    <message>
        <source>The file does not exist.</source>
        <translation>ファイルが存在しません。</translation>
    </message>
    <message>
        <source>The file has no LUT_3D_SIZE line; it is not a 3D colour table.</source>
        <translation>ファイルに LUT_3D_SIZE 行がありません。3D カラーテーブルではありません。</translation>
    </message>
    <message>
        <source>The file is %1 MB; a colour table file may be at most %2 MB.</source>
        <translation>ファイルは %1 MB です。カラーテーブルのファイルは最大 %2 MB です。</translation>
    </message>
    <message>
        <source>The file is empty.</source>
        <translation>ファイルが空です。</translation>
    </message>
    <message>
        <source>The file is neither a .cube table nor a picture.</source>
        <translation>ファイルは .cube テーブルでも画像でもありません。</translation>
    </message>
    <message>
        <source>The file is not a picture.</source>
        <translation>ファイルは画像ではありません。</translation>
    </message>
    <message>
        <source>The file is too large to be a recipe.</source>
        <translation>ファイルが大きすぎるため、レシピではありません。</translation>
    </message>
    <message>
        <source>The file is too large.</source>
        <translation>ファイルが大きすぎます。</translation>
    </message>
    <message>
        <source>The filter cannot be saved in the filters folder.</source>
        <translation>フィルターをフィルターフォルダーに保存できません。</translation>
    </message>
    <message>
        <source>The filter could not be imported.</source>
        <translation>フィルターを読み込めませんでした。</translation>
    </message>
    <message>
        <source>The filter could not be removed.</source>
        <translation>フィルターを削除できませんでした。</translation>
    </message>
    <message>
        <source>The filters folder cannot be made.</source>
        <translation>フィルターフォルダーを作成できません。</translation>
    </message>
    <message>
        <source>The fonts folder can't be made.</source>
        <translation>フォントフォルダーを作成できません。</translation>
    </message>
    <message>
        <source>The fonts folder can't be opened.</source>
        <translation>フォントフォルダーを開けません。</translation>
    </message>
    <message>
        <source>The original photo is no longer available. Please take or pick it again.</source>
        <translation>元の写真はもう使えません。もう一度撮影するか選んでください。</translation>
    </message>
    <message>
        <source>The photo could not be opened.</source>
        <translation>写真を開けませんでした。</translation>
    </message>
    <message>
        <source>The photo could not be taken.</source>
        <translation>写真を撮影できませんでした。</translation>
    </message>
    <message>
        <source>The picture cannot be decoded: %1</source>
        <translation>画像をデコードできません: %1</translation>
    </message>
    <message>
        <source>The picture could not be composed.</source>
        <translation>画像を合成できませんでした。</translation>
    </message>
    <message>
        <source>The picture could not be encoded.</source>
        <translation>画像をエンコードできませんでした。</translation>
    </message>
    <message>
        <source>The picture could not be prepared for mail.</source>
        <translation>メール用に画像を準備できませんでした。</translation>
    </message>
    <message>
        <source>The picture could not be prepared.</source>
        <translation>画像を準備できませんでした。</translation>
    </message>
    <message>
        <source>The picture could not be saved.</source>
        <translation>画像を保存できませんでした。</translation>
    </message>
    <message>
        <source>The picture could not be saved: the folder %1 cannot be written to.</source>
        <translation>画像を保存できませんでした：フォルダー %1 に書き込めません。</translation>
    </message>
    <message>
        <source>The picture could not be saved: there is not enough space on the disk.</source>
        <translation>画像を保存できませんでした：ディスクの空き容量が足りません。</translation>
    </message>
    <message>
        <source>The picture is %1 × %2 pixels; a Hald table is a square of 8, 27, 64, 125, 216, 343 or 512 pixels a side.</source>
        <translation>画像は %1 × %2 ピクセルです。Hald テーブルは一辺が 8、27、64、125、216、343、512 ピクセルのいずれかの正方形です。</translation>
    </message>
    <message>
        <source>The picture is damaged or incomplete.</source>
        <translation>画像が壊れているか、不完全です。</translation>
    </message>
    <message>
        <source>The picture is too large.</source>
        <translation>画像が大きすぎます。</translation>
    </message>
    <message>
        <source>The picture is too large: %1 megapixels, the limit is %2.</source>
        <translation>画像が大きすぎます: %1 メガピクセル（上限は %2）。</translation>
    </message>
    <message>
        <source>The picture was saved, but its recipe could not be written: %1</source>
        <translation>画像は保存されましたが、レシピを書き込めませんでした：%1</translation>
    </message>
    <message>
        <source>The recipe could not be written to %1.</source>
        <translation>レシピを %1 に書き込めませんでした。</translation>
    </message>
    <message>
        <source>The table has %1 entries; LUT_3D_SIZE %2 needs %3.</source>
        <translation>テーブルのエントリーは %1 個です。LUT_3D_SIZE %2 には %3 個必要です。</translation>
    </message>
    <message>
        <source>There are already %1 filters of your own; remove one to add another.</source>
        <translation>独自のフィルターがすでに %1 個あります。追加するには1つ削除してください。</translation>
    </message>
    <message>
        <source>There is a new version</source>
        <translation>新しいバージョンがあります</translation>
    </message>
    <message>
        <source>There is no picture to write a recipe for.</source>
        <translation>レシピを書き出す画像がありません。</translation>
    </message>
    <message>
        <source>This photo can't be opened.</source>
        <translation>この写真は開けません。</translation>
    </message>
    <message>
        <source>This recipe can't be opened.</source>
        <translation>このレシピは開けません。</translation>
    </message>
    <message>
        <source>Turn photos into paintings</source>
        <translation>写真を絵画に変身</translation>
    </message>
    <message>
        <source>Twitter</source>
        <translation>Twitter</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>取り消す</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>アップデート</translation>
    </message>
    <message>
        <source>Violet</source>
        <translation>バイオレット</translation>
    </message>
    <message>
        <source>Vivid</source>
        <translation>ビビッド</translation>
    </message>
    <message>
        <source>We really appreciate you taking the time to rate or write a review for Sunvale. Thank you!</source>
        <translation>Sunvale の評価やレビューにお時間をいただけると大変うれしいです。ありがとうございます！</translation>
    </message>
    <message>
        <source>WeChat could not be reached.</source>
        <translation>WeChat に接続できませんでした。</translation>
    </message>
    <message>
        <source>WeiXin</source>
        <translation>WeChat</translation>
    </message>
    <message>
        <source>Would you like to update to the latest version?</source>
        <translation>最新バージョンにアップデートしますか？</translation>
    </message>
    <message>
        <source>Your Fonts</source>
        <translation>あなたのフォント</translation>
    </message>
    <message>
        <source>\ held, or middle button held on the picture</source>
        <translation>\ を押し続ける、または画像上で中ボタンを押し続ける</translation>
    </message>
    <message>
        <source>an entry needs three numbers, found %1.</source>
        <translation>エントリーには数値が3つ必要ですが、%1 個でした。</translation>
    </message>
    <message>
        <source>more entries than LUT_3D_SIZE %1 allows (%2).</source>
        <translation>エントリーが LUT_3D_SIZE %1 で許される数より多くあります（%2）。</translation>
    </message>
    <message>
        <source>the keyword %1 comes after the table's entries.</source>
        <translation>キーワード %1 がテーブルのエントリーの後にあります。</translation>
    </message>
    <message>
        <source>the table's entries begin before its LUT_3D_SIZE line.</source>
        <translation>テーブルのエントリーが LUT_3D_SIZE 行より前に始まっています。</translation>
    </message>
    <message>
        <source>the value %1 is outside 0 to 1.</source>
        <translation>値 %1 が 0～1 の範囲外です。</translation>
    </message>
    <message>
        <source>this is a 1D table (LUT_1D_SIZE); only 3D tables can be used as a filter.</source>
        <translation>これは 1D テーブル（LUT_1D_SIZE）です。フィルターに使えるのは 3D テーブルだけです。</translation>
    </message>
</context>
</TS>
