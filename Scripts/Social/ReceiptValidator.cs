using System;
using System.Collections.Generic;
using NerraEngine;

public delegate void ReceiptValidationHandler(ReceiptData receipt, string response, DownloadResult result);

// Checks a finished purchase before its goods are granted and answers, later, through validationFinished
// with the receipt, the checker's response text and the verdict. A verdict other than success grants nothing.
// The log names transactions only, never a receipt's payload.
public abstract class ReceiptValidator
{
    public const string NoReceiptText = "there is no receipt to validate";

    public abstract void Validate(ReceiptData receipt);

    public abstract event ReceiptValidationHandler validationFinished;

    protected string LogPrefix
    {
        get { return GetType().Name + ": "; }
    }

    public void LogError(string text)
    {
        Debug.LogError(LogPrefix + text);
    }

    public void LogWarning(string text)
    {
        Debug.LogWarning(LogPrefix + text);
    }

    public void LogMessage(string text)
    {
        Debug.Log(LogPrefix + text);
    }

    // A fresh failure: the predefined results are never handed out themselves.
    protected static DownloadResult Failure()
    {
        return new DownloadResult(DownloadResult.Failed);
    }
}

// Decides on the device: the product of the receipt is credited and the answer comes a second later. That
// takes the platform's word for the purchase unchecked, so only the editor credits anything: elsewhere the
// answer, at the same second, is a failure and nothing is granted (the game validates on its server).
public partial class LocalReceiptValidator : ReceiptValidator
{
    public const float AnswerDelay = 1.0f;
    public const string RunnerObjectName = "LocalReceiptValidator delivery";
    public const string NotInEditorText = "receipts are only taken unchecked in the editor; nothing is credited for transaction ";

    // Finds a product by its store identifier.
    public readonly ShopCatalogFeed catalogue;

    public override event ReceiptValidationHandler validationFinished;

    public LocalReceiptValidator(ShopCatalogFeed catalogue)
    {
        this.catalogue = catalogue;
    }

    public override void Validate(ReceiptData receipt)
    {
        if (receipt == null)
        {
            LogError(NoReceiptText);
            DeliverLater(null, string.Empty, Failure(), AnswerDelay);
            return;
        }
        if (!Application.isEditor)
        {
            LogWarning(NotInEditorText + receipt.TransactionId);
            DeliverLater(receipt, string.Empty, Failure(), AnswerDelay);
            return;
        }
        StoreProduct product = catalogue != null ? catalogue.FindItem(receipt.ProductId) : null;
        if (product != null)
            UserManager.AddToBalance(product.Amount, null);
        DeliverLater(receipt, string.Empty, new DownloadResult(DownloadResult.Success), AnswerDelay);
    }

    internal void Raise(ReceiptData receipt, string response, DownloadResult result)
    {
        ReceiptValidationHandler handler = validationFinished;
        if (handler != null)
            handler(receipt, response, result);
    }
}

// Asks the game server: the receipt's reward key and payload go to its receipt check, and the server's
// answer is the verdict. The answer is outside input: a success whose body is not the check's answer (a
// JSON object) counts as a failure.
public partial class ServerReceiptValidator : ReceiptValidator
{
    public const string NotSignedInText = "no user is signed in; the receipt is not sent for transaction ";
    public const string BadAnswerText = "the server's answer is not a receipt answer; not confirmed: transaction ";

    public override event ReceiptValidationHandler validationFinished;

    public override void Validate(ReceiptData receipt)
    {
        ServerReceiptValidation validation = new ServerReceiptValidation(receipt, this);
        string refusal = receipt == null ? NoReceiptText
            : UserManager.CurrentUser == null ? NotSignedInText + receipt.TransactionId : null;
        if (refusal != null)
        {
            // Answered in a later frame, as a sent one would be.
            LogError(refusal);
            DownloadResult failed = Failure();
            ThreadPooling.Enqueue(() => validation.OnResponse(null, failed), 0.0f, true);
            return;
        }
        DataParser.PostReceipt(receipt.RewardKey, receipt.ReceiptPayload, validation.OnResponse);
    }

    // The result as it came, unless it claims success for a body that does not read as a JSON object.
    internal DownloadResult Check(ReceiptData receipt, string response, DownloadResult result)
    {
        if (result != DownloadResult.Success)
            return result;
        object answer = null;
        try
        {
            answer = JsonCodec.Deserialize(response);
        }
        catch (Exception)
        {
        }
        if (answer is Dictionary<string, object>)
            return result;
        LogError(BadAnswerText + (receipt != null ? receipt.TransactionId : "(none)"));
        DownloadResult failed = Failure();
        failed.HttpStatus = result.HttpStatus;
        return failed;
    }

    internal void Raise(ReceiptData receipt, string response, DownloadResult result)
    {
        ReceiptValidationHandler handler = validationFinished;
        if (handler != null)
            handler(receipt, response, result);
    }
}
